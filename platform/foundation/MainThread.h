#pragma once

#include <functional>

class QObject;

// The one check and hand-over for "this must run on the main thread".
namespace MainThread {

// True on the application object's thread, and before there is an application object.
bool isCurrent();

// Runs work on the main thread from the event loop, after the caller returns, whichever thread
// calls. A context (living on the main thread) drops the work if it is destroyed first; a null
// context runs it regardless.
void post(const QObject* context, std::function<void()> work);

} // namespace MainThread
