// The one message a failed session shows, at its very end.
#pragma once

// A message box for the codes that have a text; nothing for the others
// (-6 among them).
void showSessionError(int code);
