#!/usr/bin/env bash
# Builds Tessivo with AddressSanitizer and UBSan and runs every test offscreen.
# With --optimised: an optimised build without sanitizers instead (its own
# folder), where the program runs many times faster and a test that counts
# on one step being slower than another shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
optimised=0
case "${1:-}" in
  "") ;;
  --optimised) optimised=1 ;;
  *)
    echo "usage: bash scripts/test.sh [--optimised]" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh
# Formatting is held here: a source file that clang-format would change fails the run.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
build=build-test
# A fresh build: precompiled headers pay off, line tables are all the
# sanitizers' reports need, and shared libraries keep the ninety test
# programs' links short.
kind=(-DCMAKE_BUILD_TYPE=Debug -DTESSIVO_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1)
if ((optimised)); then
  build=build-test-optimised
  kind=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVO_SANITIZE=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
# Clang compiles this code under the sanitizers about twice as fast as GCC.
# A build folder keeps the compiler it was made with, and CXX chooses another.
compiler=()
if [[ -z "${CXX:-}" && ! -f "$build/CMakeCache.txt" ]] && command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
# The benchmarks are built too, not run: a change that breaks one fails here.
cmake -S . -B "$build" -G Ninja "${kind[@]}" -DTESSIVO_TESTS=ON \
  -DTESSIVO_BENCH=ON -DTESSIVO_PCH=ON -DTESSIVO_SHARED_LIBS=ON "${compiler[@]}"
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
# The tests spend much of their time waiting on timers and on the fake
# servers, so twice as many run as there are cores.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 300
