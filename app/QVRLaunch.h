#pragma once

// The application's start, as the qvr program makes it: the delegate, the main storyboard, the
// settings file chosen from the arguments and the user's folders, then the event loop until the
// window closes. Returns the exit status.
namespace QVRLaunch {
int run(int argc, char* argv[]);
} // namespace QVRLaunch
