#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

TEST(Error, DefaultIsNull) {
    EXPECT_TRUE(Error().isNull());
    // An error with a domain is an error: not null, and true as a condition.
    EXPECT_FALSE(Error(NSURLErrorDomain, NSURLErrorTimedOut).isNull());
    EXPECT_TRUE(bool(Error(NSURLErrorDomain, NSURLErrorTimedOut)));
}
