#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short fixed time
# ($QVR_FUZZ_SECONDS, default 20) from its seed corpus in fuzz/corpus/<target>/.
# Fails when a target finds a crash or a leak; skipped when clang is not installed.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QVR_BUILD_DIR:-$top/build}/fuzz
seconds=${QVR_FUZZ_SECONDS:-20}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "run-fuzzers.sh: clang++ not found; fuzz targets skipped"
    exit 0
fi
shopt -s nullglob
targets=("$top"/fuzz/targets/*.cmake)
[[ ${#targets[@]} -eq 0 ]] && exit 0

cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --parallel "${QVR_JOBS:-$(nproc)}"

status=0
for target in "${targets[@]}"; do
    name=$(basename "$target" .cmake)
    corpus="$top/fuzz/corpus/$name"
    work="$build/work/$name"
    rm -rf "$work"
    mkdir -p "$work"
    [[ -d "$corpus" ]] && cp -r "$corpus"/. "$work"/
    echo "fuzzing $name for ${seconds}s"
    if ! (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "$build/bin/$name" -max_total_time="$seconds" \
            -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$work" >"$build/$name.log" 2>&1); then
        echo "fuzz target $name failed; its log:" >&2
        tail -n 60 "$build/$name.log" >&2
        status=1
    fi
done
exit $status
