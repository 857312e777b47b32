/*
 * Passes the arguments to QVRLaunch::run and exits with its result.
 */
#include "app/QVRLaunch.h"

int main(int argc, char* argv[]) {
    return QVRLaunch::run(argc, argv);
}
