// Whether the X server took a batch of requests.
//
// X reports a refused request asynchronously, through one process-wide
// error handler whose default ends the process. serverTakes() installs a
// handler that only notes the error around the requests, makes a round trip
// so that every reply is in, and puts the previous handler back.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
//
// Contract: the thread that uses the connection; one batch at a time in the
// process (the handler is process-wide), which the desktop host keeps by
// making its requests on the main thread.
#pragma once

#include <functional>

struct _XDisplay;

namespace platform::desktop {

// True when no request made by `requests` on `display` was refused.
bool serverTakes(_XDisplay* display, const std::function<void()>& requests);

}  // namespace platform::desktop
