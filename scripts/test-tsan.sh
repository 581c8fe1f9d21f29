#!/usr/bin/env bash
# scripts/test-tsan.sh [CTEST ARGUMENTS...]
#
# Builds everything with ThreadSanitizer and runs the test suite but for the `package` and
# `system` tests (or what the arguments pick, e.g. -R NAME): those install the built package
# as root or in a container and run no thread of ours that the other tests do not run too.
#
# Every report fails the run, also one from a program a test started and did not watch
# (its report goes to a file under the build folder) and also when the test passed when it
# was run once more: a race that shows once is a race.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KV_TSAN_BUILD_DIR:-build-tsan}
source "$(dirname "${BASH_SOURCE[0]}")/compiler-cache.sh"
# The benchmarks' short runs too: their harnesses run threads of their own.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TSAN=ON -DKV_BENCH=ON \
  "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"

reports=$(cd "$build" && pwd)/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp:halt_on_error=1:second_deadlock_stack=1:log_path=$reports/report"
set +e
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2 \
  -LE '^(package|system)$' "$@"
rc=$?
set -e
found=$(find "$reports" -type f | wc -l)
if [ "$found" -gt 0 ]; then
  for f in "$reports"/*; do
    echo "=== $f"
    cat "$f"
  done
  echo "ThreadSanitizer: $found report(s) above" >&2
  exit 1
fi
exit "$rc"
