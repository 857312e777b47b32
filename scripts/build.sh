#!/usr/bin/env bash
# Configures and builds into build/ (or $QVR_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QVR_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QVR_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --parallel "${QVR_JOBS:-$(nproc)}"
