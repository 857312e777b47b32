#include "tests/support/BlockOutcome.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

BlockOutcome runWithBlocks(const BlocksCall& call, int timeoutMs) {
    // Shared, so a block that runs after the time limit writes to nothing of the caller's.
    const auto outcome = std::make_shared<BlockOutcome>();
    call([outcome] { ++outcome->successes; },
         [outcome](const Error& error) {
             ++outcome->failures;
             outcome->error = error;
         });
    EXPECT_TRUE(waitFor([&] { return outcome->done(); }, timeoutMs)) << "neither block ran";
    return *outcome;
}
