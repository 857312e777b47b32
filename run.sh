#!/usr/bin/env bash
# Builds, starts the demo service on 127.0.0.1, then the app against it; stops the service when
# the app exits. Extra arguments go to the app.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${QVR_BUILD_DIR:-$top/build}
settings=${QVR_SETTINGS:-$top/config/demo.ini}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
[[ -x "$top/scripts/prepare-media.sh" ]] && "$top/scripts/prepare-media.sh" "$build/media"

log=$(mktemp)
media_args=()
[[ -d "$build/media" ]] && media_args=(--media-dir "$build/media")
"$build/bin/qvr-demo-service" --settings "$settings" "${media_args[@]}" >"$log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true; wait $service 2>/dev/null || true; rm -f "$log"' EXIT

for _ in $(seq 1 100); do
    grep -q '^listening on ' "$log" && break
    if ! kill -0 $service 2>/dev/null; then
        cat "$log" >&2
        echo "run.sh: the demo service did not start" >&2
        exit 1
    fi
    sleep 0.1
done
grep -q '^listening on ' "$log" || { cat "$log" >&2; echo "run.sh: the demo service did not answer" >&2; exit 1; }
echo "demo service: $(grep '^listening on ' "$log")"

"$build/bin/qvr" --settings "$settings" "$@"
