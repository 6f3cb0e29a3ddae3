// The X server going away (a logout) as a request to end, not a crash.
//
// Xlib's default answer to a broken connection is to exit the process at
// once, which would leave the media under their playing names and the
// settings unsaved. watchConnectionLoss() installs handlers for every
// connection of the process: the first loss is noted with one line on
// standard error, the connection is left dead (its later calls do nothing)
// and the process goes on, so that the events pump can end the program
// through its normal wind-up. Xlib takes a connection's exit handler before
// it calls the handler of the loss, so every connection is given
// keepRunningOnLoss() as it is opened.
//
// Contract: watchConnectionLoss() on the main thread before any connection
// is opened, once per process (later calls do nothing); connectionLost()
// from any thread.
#pragma once

struct _XDisplay;

namespace platform::desktop {

void watchConnectionLoss();
bool connectionLost();
// Each connection's own exit on loss is switched off here, as it is opened.
void keepRunningOnLoss(_XDisplay* display);

}  // namespace platform::desktop
