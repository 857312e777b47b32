#!/usr/bin/env bash
# Runs a command as the tests need it: in a private D-Bus session with a private, unlocked keyring
# (gnome-keyring's Secret Service), so the keychain tests use the real thing and touch no user's
# keyring.
set -euo pipefail
if [[ -z "${QVR_IN_TEST_SESSION:-}" ]]; then
    if ! command -v dbus-run-session >/dev/null 2>&1; then
        echo "test-session.sh: dbus-run-session not found (package dbus); run scripts/install-deps.sh" >&2
        exit 1
    fi
    export QVR_IN_TEST_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

# Already inside such a session: use its keyring.
if [[ -n "${QVR_TEST_KEYRING:-}" ]]; then
    exec "$@"
fi

if ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    echo "test-session.sh: gnome-keyring-daemon not found (package gnome-keyring); run scripts/install-deps.sh" >&2
    exit 1
fi

# The keyring lives in a folder of its own for this session only.
keyring_home=$(mktemp -d)
keyring_pid=
cleanup() {
    [[ -n "$keyring_pid" ]] && kill "$keyring_pid" 2>/dev/null || true
    rm -rf "$keyring_home"
}
trap cleanup EXIT
mkdir -p "$keyring_home/data" "$keyring_home/runtime"
chmod 700 "$keyring_home/runtime"

# --unlock reads the new keyring's password from standard input; it protects throw-away data only.
if ! printf 'qvr-test-keyring' | XDG_DATA_HOME="$keyring_home/data" \
        XDG_RUNTIME_DIR="$keyring_home/runtime" HOME="$keyring_home" \
        timeout 30 gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null; then
    echo "test-session.sh: the keyring daemon did not start" >&2
    exit 1
fi
# The daemon takes the Secret Service's name on the bus a moment after it detaches.
for _ in $(seq 1 100); do
    keyring_pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
        string:org.freedesktop.secrets 2>/dev/null | awk '{print $2}') || true
    [[ -n "$keyring_pid" ]] && break
    sleep 0.1
done
if [[ -z "$keyring_pid" ]]; then
    echo "test-session.sh: the keyring daemon did not register the Secret Service" >&2
    exit 1
fi

export QVR_TEST_KEYRING=1
# qtkeychain picks its keyring by the desktop; the tests want the Secret Service.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID

status=0
"$@" || status=$?
exit $status
