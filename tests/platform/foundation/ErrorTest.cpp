/*
 * Checks that a default Error is null and one with a code is not.
 */
#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

TEST(Error, DefaultIsNull)
{
    EXPECT_TRUE(Error().isNull());
    EXPECT_FALSE(Error(NSURLErrorDomain, NSURLErrorTimedOut).isNull());
    EXPECT_TRUE(bool(Error(NSURLErrorDomain, NSURLErrorTimedOut)));
}
