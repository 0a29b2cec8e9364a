#!/usr/bin/env bash
# Builds Tessivo (Release) and runs it. Unless TESSIVO_SETTINGS already names
# an installation's settings file, the fake outside servers are started on
# 127.0.0.1 first and the program is pointed at them; they stop when the
# program ends. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVO_SANITIZE=OFF -DTESSIVO_TESTS=ON
cmake --build "$build" --parallel "$(nproc)" --target Tessivo tessivo-fakeservice

fake_pid=""
run_dir=""
cleanup() {
  if [[ -n "$fake_pid" ]]; then
    kill "$fake_pid" 2>/dev/null || true
    wait "$fake_pid" 2>/dev/null || true
  fi
  if [[ -n "$run_dir" ]]; then rm -rf "$run_dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [[ -n "${TESSIVO_SETTINGS:-}" && -f "${TESSIVO_SETTINGS}" ]]; then
  echo "Using the installation settings in ${TESSIVO_SETTINGS}"
else
  run_dir="$(mktemp -d)"
  export TESSIVO_SETTINGS="$run_dir/tessivo.ini"
  log="$run_dir/fakeservice.log"
  "$build/tests/fakeservice/tessivo-fakeservice" --settings "$TESSIVO_SETTINGS" >"$log" 2>&1 &
  fake_pid=$!
  for _ in $(seq 1 100); do
    if grep -q '^Ready' "$log" 2>/dev/null; then break; fi
    if ! kill -0 "$fake_pid" 2>/dev/null; then
      cat "$log" >&2
      echo "The fake service did not start." >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! grep -q '^Ready' "$log"; then
    cat "$log" >&2
    echo "The fake service did not become ready." >&2
    exit 1
  fi
  grep -v '^Ready' "$log"
  # On the first run against the fake, the preferences name its demo account,
  # the way an older installation's file did; the program moves the password
  # into the keyring when one is available.
  prefs_dir="${XDG_DATA_HOME:-$HOME/.local/share}/PVXapp"
  if [[ ! -e "$prefs_dir/Prefs" ]]; then
    mkdir -p -m 700 "$prefs_dir"
    (umask 077 && printf 'PVXprefs\r\ndemo\r\ndemo-pass\r\n' >"$prefs_dir/Prefs")
    echo "First run: logging in with the fake's demo account (demo / demo-pass)."
  fi
fi

program=("$build/Tessivo" "$@")
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]] && command -v xvfb-run >/dev/null; then
  echo "No display found: running under a virtual X server."
  program=(xvfb-run -a "${program[@]}")
fi
status=0
"${program[@]}" || status=$?
exit "$status"
