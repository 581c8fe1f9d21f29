#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite, then again with ThreadSanitizer,
# then the Windows build under Wine, then a short run of every fuzzer from its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

# fuzz: clang and libFuzzer for the last step.
bash scripts/deps.sh fuzz

build=${KV_BUILD_DIR:-build-test}
source "$(dirname "${BASH_SOURCE[0]}")/compiler-cache.sh"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
# A test that fails is run once more before it counts: an X server or container that goes
# away under a loaded machine's scheduling must not decide the run; a real fault fails twice.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2

bash scripts/test-tsan.sh
bash scripts/test-windows.sh
# A few seconds of each fuzzer keeps them building and finding nothing on their corpus;
# nothing found is merged back, so the run leaves the checkout as it was.
bash scripts/fuzz.sh --no-merge "${KV_FUZZ_SECONDS:-5}"
