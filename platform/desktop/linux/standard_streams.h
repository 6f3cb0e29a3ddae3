// Standard input, output and error that a launcher left closed.
//
// A closed descriptor 0, 1 or 2 is the next one any open takes: an X
// connection, say, which then receives what the program writes to standard
// error, and the program waits on it for good. Reopening the closed ones on
// /dev/null first keeps them standard.
//
// Contract: call first thing in main, before anything opens a file or a
// connection; main thread, once. Descriptors that are open are left as
// they are. Where /dev/null cannot be opened, the closed ones stay closed.
#pragma once

namespace platform::desktop {

void reopenClosedStandardStreams();

}  // namespace platform::desktop
