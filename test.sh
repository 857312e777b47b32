#!/usr/bin/env bash
# Builds and runs every test headless; exits non-zero when any fails.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${QVR_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
[[ -x "$top/scripts/prepare-media.sh" ]] && "$top/scripts/prepare-media.sh" "$build/media"

export QT_QPA_PLATFORM=offscreen
"$top/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure --parallel "${QVR_JOBS:-$(nproc)}" "$@"
"$top/scripts/run-fuzzers.sh"
