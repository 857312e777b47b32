#pragma once

#include "platform/foundation/Error.h"

#include <functional>

// What an asynchronous call with a success and a failure block did.
struct BlockOutcome {
    int successes = 0;
    int failures = 0;
    Error error; // of the last failure

    bool done() const { return successes + failures > 0; }
};

using BlocksCall =
    std::function<void(std::function<void()> success, std::function<void(const Error&)> failure)>;

// Makes the call and runs the event loop until one of its blocks has run (a test failure when
// none does in time).
BlockOutcome runWithBlocks(const BlocksCall& call, int timeoutMs = 20000);
