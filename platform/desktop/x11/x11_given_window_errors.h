// A given window's end as the X server reports it to a drawing: once the
// window is destroyed, the next XShmPutImage (the CPU path's present) or
// GL swap into it is refused with BadDrawable or BadWindow, and the error
// handler SDL installs ends the process without the program's wind-up.
//
// catchGivenWindowErrors() puts a handler in front of SDL's: an error about
// the given window marks it lost, and every error after that (the teardown
// of what was drawn into it) is let pass; any other error goes on to the
// handler that was there before. x11_request_errors.h's batches put this
// handler back when they end.
//
// Contract: catchGivenWindowErrors() on the main thread once SDL's video is
// up, once per process (a later call only changes the window);
// givenWindowRefused() from any thread.
#pragma once

namespace platform::desktop {

void catchGivenWindowErrors(unsigned long window);
bool givenWindowRefused();

}  // namespace platform::desktop
