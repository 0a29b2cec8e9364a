#!/usr/bin/env bash
# Runs CI as a small, busy build machine would: a fresh clone's `bash .ci/run`
# pinned to two cores, three times while every core of the machine is kept
# busy by stress-ng, then once without load. Prints each run's time and
# result; the logs stay in the results folder.
#
# Usage: bash scripts/ci-under-load.sh [repository] [results folder]
#   repository      what to clone (default: this checkout's repository)
#   results folder  where the clones and logs go (default: a new temporary folder)
# Environment:
#   LOADED_RUNS=3   runs under load
#   CORES=0,1       the cores CI is pinned to
#   ONE_CLONE=1     clone once and run every pass in that clone (later passes
#                   then reuse its build); default: a fresh clone per pass
#   OTHER_NICE=n    CI's cores get one worker each at normal priority; the
#                   other cores get theirs at this niceness, so other work on
#                   them still runs (default: every worker at normal priority)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
results=${2:-$(mktemp -d -t tessivo-ci-load.XXXXXX)}
loaded_runs=${LOADED_RUNS:-3}
cores=${CORES:-0,1}
mkdir -p "$results"

# The load generator is this script's own need, not the build's.
if ! command -v stress-ng >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends stress-ng </dev/null
fi
# What CI itself needs, installed before the clock runs.
bash "$here/scripts/install-deps.sh"

stress_pids=()
stop_load() {
  local pid
  for pid in "${stress_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stress_pids=()
}
trap stop_load EXIT INT TERM

start_load() {
  # One busy worker per online core: the whole machine, not only CI's cores.
  if [[ -z "${OTHER_NICE:-}" ]]; then
    stress-ng --cpu 0 --timeout 0 --quiet &
    stress_pids+=($!)
    return
  fi
  local ci others
  ci=$(taskset -c "$cores" python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
  others=$(python3 -c 'import os, sys
ci = {int(c) for c in sys.argv[1].split(",")}
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0)) if c not in ci))' "$ci")
  stress-ng --cpu "$(tr ',' '\n' <<<"$ci" | wc -l)" --taskset "$ci" --timeout 0 --quiet &
  stress_pids+=($!)
  if [[ -n "$others" ]]; then
    nice -n "$OTHER_NICE" stress-ng --cpu "$(tr ',' '\n' <<<"$others" | wc -l)" --taskset "$others" \
      --timeout 0 --quiet &
    stress_pids+=($!)
  fi
}

clone_for() {
  local dir="$results/clone-$1"
  rm -rf "$dir"
  git clone --quiet --no-local "$repo" "$dir"
  echo "$dir"
}

summary=()
run_pass() {
  local name=$1 loaded=$2 dir
  if [[ "${ONE_CLONE:-}" == 1 ]]; then
    dir="$results/clone-once"
    [[ -d "$dir" ]] || git clone --quiet --no-local "$repo" "$dir"
  else
    dir=$(clone_for "$name")
  fi
  local log="$results/$name.log"
  [[ "$loaded" == 1 ]] && start_load
  local start end rc=0
  start=$(date +%s)
  (cd "$dir" && taskset -c "$cores" bash .ci/run) >"$log" 2>&1 || rc=$?
  end=$(date +%s)
  local load
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  [[ "$loaded" == 1 ]] && stop_load
  local tests
  tests=$(grep -E "tests passed|tests failed out of" "$log" | tail -1 || true)
  local failed
  failed=$(grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)" "$log" |
    sed -E 's/^\s+[0-9]+ - //' | tr '\n' ';' || true)
  local line
  line=$(printf '%-10s %s  %5ds  exit %d  load %s  %s %s' "$name" \
    "$([[ "$loaded" == 1 ]] && echo loaded || echo quiet)" "$((end - start))" "$rc" "$load" \
    "${tests:-no test summary}" "$failed")
  summary+=("$line")
  echo "$line"
}

echo "results in $results; CI pinned to cores $cores of $(nproc --all)"
for i in $(seq 1 "$loaded_runs"); do
  run_pass "loaded-$i" 1
done
run_pass "quiet" 0

echo
echo "== summary =="
printf '%s\n' "${summary[@]}"
