#!/usr/bin/env bash
# Runs one test program under a private D-Bus session with an unlocked
# gnome-keyring, in a throwaway HOME, so the real credential store is used.
# The throwaway HOME (keyring files included) is removed afterwards.
set -euo pipefail
keyring_home="$(mktemp -d)"
trap 'rm -rf "$keyring_home" || true' EXIT
export HOME="$keyring_home"
export XDG_RUNTIME_DIR="$HOME/runtime"
# Tests look here to make sure no secret lands in a file in clear.
export TESSIVO_KEYRING_HOME="$HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
rc=0
dbus-run-session -- bash -c '
  eval "$(printf "throwaway-test-password" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  exec "$@"' keyring "$@" || rc=$?
exit "$rc"
