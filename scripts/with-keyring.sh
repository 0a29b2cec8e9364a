#!/usr/bin/env bash
# Runs one test program under a private D-Bus session with an unlocked
# gnome-keyring, in a throwaway HOME, so the real credential store is used.
set -euo pipefail
export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  eval "$(printf "throwaway-test-password" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  exec "$@"' keyring "$@"
