#!/usr/bin/env bash
# Runs CI as a small, busy build machine would: a fresh clone's `bash .ci/run`
# pinned to two cores, three times while the machine is kept busy, then once
# without load. Prints each run's time and result; the logs stay in the
# results folder.
#
# Usage: bash scripts/ci-under-load.sh [repository] [results folder]
#   repository      what to clone (default: this checkout's repository)
#   results folder  where the clones and logs go (default: a new temporary folder)
# Environment:
#   LOADED_RUNS=3   runs under load
#   CORES=0,1       the cores CI is pinned to
#   LOAD=stress     what keeps the machine busy: "stress" (stress-ng, one
#                   worker per core, CI's cores included) or "build" (the
#                   other cores build a fresh clone of the project, over and
#                   over, in a folder of their own; CI's cores get nothing
#                   more, so CI's own test programs crowd each other there;
#                   a failed clone or build is tried again after
#                   LOAD_RETRY_PAUSE seconds, and two failures in a row end
#                   the load, said in load-builds.log and in the summary)
#   LOAD_RETRY_PAUSE=60  seconds between a failed load build and the next
#   ONE_CLONE=1     clone once and run every pass in that clone (later passes
#                   then reuse its build); default: a fresh clone per pass
#   OTHER_NICE=n    with LOAD=stress: CI's cores get one worker each at normal
#                   priority; the other cores get theirs at this niceness, so
#                   other work on them still runs (default: every worker at
#                   normal priority)
#   LOAD_LIMIT=10800  seconds after which a load stops by itself (stress-ng's
#                   --timeout too); it also stops within seconds of this
#                   script ending in any way, a kill included
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
results=${2:-$(mktemp -d -t tessivo-ci-load.XXXXXX)}
loaded_runs=${LOADED_RUNS:-3}
cores=${CORES:-0,1}
mkdir -p "$results"

load=${LOAD:-stress}
load_limit=${LOAD_LIMIT:-10800}
retry_pause=${LOAD_RETRY_PAUSE:-60}
case "$load" in
  stress | build) ;;
  *)
    echo "LOAD must be stress or build, not $load" >&2
    exit 2
    ;;
esac

# The load generator is this script's own need, not the build's.
if [[ "$load" == stress ]] && ! command -v stress-ng >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends stress-ng </dev/null
fi
# What CI itself needs, installed before the clock runs.
bash "$here/scripts/install-deps.sh"

# Each load runs in a process group of its own, with a watch that ends the
# group once this script is gone, however it ended, or the limit has passed.
load_groups=()
start_group() {
  setsid bash -c '
    script=$1 limit=$2
    shift 2
    "$@" &
    work=$!
    while ((SECONDS < limit)) && kill -0 "$script" 2>/dev/null && kill -0 "$work" 2>/dev/null; do
      sleep 2
    done
    kill -TERM -- -$$ 2>/dev/null
  ' load "$$" "$load_limit" "$@" </dev/null &
  load_groups+=($!)
}
stop_load() {
  local pid
  for pid in "${load_groups[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  load_groups=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

ci_cores() {
  taskset -c "$cores" python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))'
}
other_cores() {
  python3 -c 'import os, sys
ci = {int(c) for c in sys.argv[1].split(",")}
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0)) if c not in ci))' "$(ci_cores)"
}

# A full build of a fresh clone on the other cores, again and again, as
# another job on the same machine would run it. A build that fails is not
# retried back to back: it pauses first, and the second failure in a row
# ends the load (the same fault would only fail again).
build_load() {
  local others=$1 n=0 failed=0 dir
  local jobs
  jobs=$(tr ',' '\n' <<<"$others" | wc -l)
  while true; do
    n=$((n + 1))
    dir="$results/load-build"
    rm -rf "$dir"
    if git clone --quiet --no-local "$repo" "$dir" &&
      (cd "$dir" && taskset -c "$others" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTESSIVO_SANITIZE=ON -DTESSIVO_TESTS=ON -DTESSIVO_PCH=ON -DTESSIVO_SHARED_LIBS=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_CXX_COMPILER=clang++ >/dev/null &&
        taskset -c "$others" cmake --build build --parallel "$jobs" >/dev/null); then
      failed=0
      echo "load build $n ended $(date +%T)" >>"$results/load-builds.log"
      continue
    fi
    failed=$((failed + 1))
    echo "load build $n failed $(date +%T)" >>"$results/load-builds.log"
    if ((failed >= 2)); then
      echo "load stopped: two load builds failed in a row $(date +%T)" >>"$results/load-builds.log"
      return 1
    fi
    sleep "$retry_pause"
  done
}

start_load() {
  if [[ "$load" == build ]]; then
    local others
    others=$(other_cores)
    if [[ -z "$others" ]]; then
      echo "no cores left for the load build beside CI's $cores" >&2
      exit 2
    fi
    export -f build_load
    export repo results retry_pause
    start_group bash -c 'build_load "$1"' build-load "$others"
    return
  fi
  # One busy worker per online core: the whole machine, not only CI's cores.
  if [[ -z "${OTHER_NICE:-}" ]]; then
    start_group stress-ng --cpu 0 --timeout "${load_limit}s" --quiet
    return
  fi
  local ci others
  ci=$(ci_cores)
  others=$(other_cores)
  start_group stress-ng --cpu "$(tr ',' '\n' <<<"$ci" | wc -l)" --taskset "$ci" --timeout "${load_limit}s" --quiet
  if [[ -n "$others" ]]; then
    start_group nice -n "$OTHER_NICE" stress-ng --cpu "$(tr ',' '\n' <<<"$others" | wc -l)" \
      --taskset "$others" --timeout "${load_limit}s" --quiet
  fi
}

clone_for() {
  local dir="$results/clone-$1"
  rm -rf "$dir"
  git clone --quiet --no-local "$repo" "$dir"
  echo "$dir"
}

# How often a load build has given up so far.
load_stops() {
  local n=0
  [[ -f "$results/load-builds.log" ]] && n=$(grep -c "^load stopped" "$results/load-builds.log" || true)
  echo "${n:-0}"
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
  local stops_before
  stops_before=$(load_stops)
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
  if (($(load_stops) > stops_before)); then
    failed+=" (the load build failed twice in a row and stopped: see load-builds.log)"
  fi
  local line
  line=$(printf '%-10s %s  %5ds  exit %d  load %s  %s %s' "$name" \
    "$([[ "$loaded" == 1 ]] && echo loaded || echo quiet)" "$((end - start))" "$rc" "$load" \
    "${tests:-no test summary}" "$failed")
  summary+=("$line")
  echo "$line"
}

echo "results in $results; CI pinned to cores $cores of $(nproc --all); load: $load"
for i in $(seq 1 "$loaded_runs"); do
  run_pass "loaded-$i" 1
done
run_pass "quiet" 0

echo
echo "== summary =="
printf '%s\n' "${summary[@]}"
