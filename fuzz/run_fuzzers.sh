#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with the address and
# undefined-behaviour sanitizers) in a build folder of their own, and runs each
# for a bounded time and number of inputs on its seed corpus and saved
# regressions. scripts/test runs it as its last step.
#
#   fuzz/run_fuzzers.sh                 every target, FUZZ_SECONDS (30) seconds each
#   fuzz/run_fuzzers.sh map picture     only these targets
#
# FUZZ_SECONDS and FUZZ_RUNS (default 2000000) bound each target's run: it
# stops at whichever comes first. FUZZ_SEED fixes libFuzzer's seed (default:
# a new one each run, printed in the log as "Seed:"). JOBS (default nproc;
# FUZZ_JOBS is its older name) bounds the build's jobs and the targets run at
# once; each target's output goes to its log and its summary is printed when
# it ends.
#
# FUZZ_BUILD_DIR (default build-fuzz beside the sources) holds the build, the
# corpora the fuzzers grow (FUZZ_BUILD_DIR/fuzz/work/TARGET), the logs and
# what they find (FUZZ_BUILD_DIR/fuzz/found/TARGET/crash-..., oom-...,
# timeout-..., leak-..., slow-unit-...). Exit status 1 when any target found
# something; the inputs are listed at the end.
#
# A found input becomes a regression test: reproduce it with
#   FUZZ_BUILD_DIR/fuzz/fuzz_TARGET FUZZ_BUILD_DIR/fuzz/found/TARGET/crash-HASH
# fix the reader, then copy the input to fuzz/regressions/TARGET/ under a name
# that says what it is (e.g. fuzz/regressions/picture/huge_dimensions). The
# ctest suite replays every file there in every build (fuzz_TARGET_replay,
# tests named Files/SUITE.InputIsHandledCleanly/regressions_NAME), fuzzer or not.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
RUNS_EACH="${FUZZ_RUNS:-2000000}"
JOBS="${JOBS:-${FUZZ_JOBS:-$(nproc)}}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "run_fuzzers: JOBS=$JOBS is not a number of jobs (1 or more)" >&2; exit 2; }
ALL_TARGETS=(key_script options screen_bitmap picture map preview saved_run)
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
    preview) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_CLANG" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAGEDEMOS_SANITIZE=ON -DPAGEDEMOS_FUZZ=ON -DBUILD_TESTING=OFF -DPAGEDEMOS_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" >/dev/null
cmake --build "$BUILD" --parallel "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Each target in the background, at most JOBS at once; its log is read when it ends.
fuzz_one() {  # target
  local target=$1 work="$BUILD/fuzz/work/$1" found="$BUILD/fuzz/found/$1" folder inputs extra
  mkdir -p "$work" "$found"
  inputs=("$work")
  for folder in "$ROOT/fuzz/corpus/$target" "$ROOT/fuzz/regressions/$target"; do
    [ -d "$folder" ] && inputs+=("$folder")
  done
  extra=()
  [ -f "$ROOT/fuzz/dict/$target.dict" ] && extra+=(-dict="$ROOT/fuzz/dict/$target.dict")
  [ -n "${FUZZ_SEED:-}" ] && extra+=(-seed="$FUZZ_SEED")
  exec "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -runs="$RUNS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$found/" \
    "${extra[@]}" "${inputs[@]}" 2>"$found/log.txt"
}
# What a target's run left: its summary, or what it found.
report() {  # target status
  local log="$BUILD/fuzz/found/$1/log.txt"
  if [ "$2" -ne 0 ]; then
    failed+=("$1")
    grep -E "Seed:|ERROR|SUMMARY|fuzz check failed|Test unit written" "$log" | head -20 >&2 || true
    echo "fuzz_$1 found a fault; full log: $log" >&2
  else
    echo "== fuzz_$1: passed"
    grep -E "Seed:" "$log" | head -1 || true
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$log" || true
  fi
}
echo "== ${#TARGETS[@]} targets, at most $SECONDS_EACH s and $RUNS_EACH inputs each, $JOBS at once"
failed=()
declare -A running=()  # pid -> target
stop_all() { for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null; done; wait; }
trap 'stop_all; exit 130' INT TERM
wait_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  report "${running[$pid]}" "$status"
  unset "running[$pid]"
}
for target in "${TARGETS[@]}"; do
  [ ${#running[@]} -lt "$JOBS" ] || wait_one
  fuzz_one "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do wait_one; done
trap - INT TERM
if [ ${#failed[@]} -ne 0 ]; then
  echo "run_fuzzers: faults found by: ${failed[*]}; the inputs:" >&2
  for target in "${failed[@]}"; do
    sed -n 's/.*Test unit written to \(.*\)$/  \1/p' "$BUILD/fuzz/found/$target/log.txt" >&2
  done
  echo "Replay one with its fuzz_TARGET; once fixed, add it to fuzz/regressions/TARGET/ (see the top of $0)." >&2
fi
echo "run_fuzzers: $((${#TARGETS[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
