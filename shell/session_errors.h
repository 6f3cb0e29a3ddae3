// The one message a failed session shows, at its very end.
#pragma once

// A message box for the sessionResult codes that have a text; nothing for
// the others (displayFailed among them).
void showSessionError(int code);
