#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR [SECONDS]: builds the dialect's fuzz target with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in BUILD_DIR and
# runs it for SECONDS (default 30) over the seed corpus. Exits 77 (skipped)
# when clang is not installed; non-zero when the fuzzer finds a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(mkdir -p "${1:?build directory}" && cd "$1" && pwd)"
seconds="${2:-30}"
if ! command -v clang++-14 >/dev/null 2>&1; then
  echo "run-fuzz: clang++-14 not installed, skipping" >&2
  exit 77
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null
work="$build/run"
rm -rf "$work" && mkdir -p "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"
cd "$work"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/fuzz_oracle_sql" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -error_exitcode=1 -timeout_exitcode=1 -print_final_stats=1 -dict="$here/oracle.dict" corpus 2>&1 | tail -n 25
