#!/usr/bin/env bash
# Runs a command as the tests need it: in a private D-Bus session.
set -euo pipefail
if command -v dbus-run-session >/dev/null 2>&1 && [[ -z "${QVR_IN_TEST_SESSION:-}" ]]; then
    export QVR_IN_TEST_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi
exec "$@"
