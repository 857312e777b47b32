#include <gmock/gmock.h>

// The road makes its own application object, as the qvr program does, once its X server runs:
// unlike the other test programs, none exists before the tests.
int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
