#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with the address and
# undefined-behaviour sanitizers) in a build folder of their own, and runs each
# for a fixed time on its seed corpus and saved regressions.
#
#   fuzz/run_fuzzers.sh                 every target, FUZZ_SECONDS (30) seconds each
#   fuzz/run_fuzzers.sh map picture     only these targets
#
# FUZZ_BUILD_DIR (default build-fuzz beside the sources) holds the build, the
# corpora the fuzzers grow (FUZZ_BUILD_DIR/fuzz/work/TARGET) and what they find
# (FUZZ_BUILD_DIR/fuzz/found/TARGET/crash-..., oom-..., timeout-...). An input
# that breaks a target belongs in fuzz/regressions/TARGET/, where the plain
# test build replays it too. Exit status 1 when any target found something.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
ALL_TARGETS=(key_script options screen_bitmap picture map)
TARGETS=("${@:-${ALL_TARGETS[@]}}")

CXX_CLANG="${FUZZ_CXX:-clang++}"
if ! command -v "$CXX_CLANG" >/dev/null; then
  echo "run_fuzzers: $CXX_CLANG not found; install it with: apt-get install -y clang libclang-rt-dev" >&2
  exit 1
fi

# The longest input worth trying: a screen bitmap is read up to byte 65078.
max_len() {
  case "$1" in
    screen_bitmap) echo 66000 ;;
    picture) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_CLANG" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAGEDEMOS_SANITIZE=ON -DPAGEDEMOS_FUZZ=ON -DPAGEDEMOS_TESTS=OFF -DPAGEDEMOS_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for target in "${TARGETS[@]}"; do
  work="$BUILD/fuzz/work/$target"
  found="$BUILD/fuzz/found/$target"
  mkdir -p "$work" "$found" "$ROOT/fuzz/regressions/$target"
  dict=()
  [ -f "$ROOT/fuzz/dict/$target.dict" ] && dict=(-dict="$ROOT/fuzz/dict/$target.dict")
  echo "== fuzz_$target: $SECONDS_EACH s"
  if ! "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$found/" "${dict[@]}" \
       "$work" "$ROOT/fuzz/corpus/$target" "$ROOT/fuzz/regressions/$target" 2>"$found/log.txt"; then
    failed+=("$target")
    grep -E "ERROR|SUMMARY|fuzz check failed|Test unit written" "$found/log.txt" | head -20 >&2 || true
    echo "fuzz_$target found a fault; full log: $found/log.txt" >&2
  else
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$found/log.txt" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "run_fuzzers: faults found by: ${failed[*]} (inputs in $BUILD/fuzz/found/)" >&2
  exit 1
fi
echo "run_fuzzers: no faults in ${TARGETS[*]}"
