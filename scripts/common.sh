# Shared by scripts/demo and scripts/test: the Debian packages the project
# needs, installed when run as root, otherwise the exact command is printed.
# The build folder is build/ beside the sources unless BUILD_DIR says otherwise.
# JOBS=N bounds the jobs at once (compilers, tests, fuzz targets) of every
# script, the default being every processor; FUZZ_JOBS is its older name.

set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-${FUZZ_JOBS:-$(nproc)}}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS=$JOBS is not a number of jobs (1 or more)" >&2; exit 2; }
export JOBS

# Packages: compiler and build tools, the test and benchmark libraries, SDL2,
# libpng, giflib, for the real-window tests Xvfb, xdotool, xprop, openbox and ImageMagick,
# for the fuzz run clang with its libFuzzer and sanitizer runtimes, for the
# 32-bit test of the bitmap reader g++-multilib, and GNU time
# for the peak memory of a program run by a test.
PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev libsdl2-dev libx11-dev libpng-dev libgif-dev
          python3 xvfb xdotool x11-utils openbox imagemagick clang libclang-rt-dev g++-multilib time)

# The browser build (scripts/web) and its test: Debian's emscripten, the
# JavaScript parser its optimizer needs, headless Chromium, and the source
# view's highlighter.
WEB_PACKAGES=(emscripten node-acorn chromium-headless-shell libjs-highlight.js)
WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"

need_packages() {  # [package...]: these, or PACKAGES
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

configure_and_build() {  # extra cmake arguments
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$JOBS"
}

# The programs a user runs (the demonstrations and the gallery) are those of
# the build's list, which configuring the build writes: read_programs sets
# PROGRAMS from it, configuring first where the build folder has no list yet
# or its CMake files changed since.
source "$ROOT/scripts/program_list.sh"
PROGRAM_LIST="$BUILD_DIR/programs.tsv"
PROGRAMS=()
read_programs() {
  if [ -f "$BUILD_DIR/build.ninja" ] && [ -f "$PROGRAM_LIST" ]; then
    cmake --build "$BUILD_DIR" --target build.ninja >/dev/null
  else
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja >/dev/null
  fi
  mapfile -t PROGRAMS < <(listed_programs "$PROGRAM_LIST" demo gallery)
  [ ${#PROGRAMS[@]} -gt 0 ] || { echo "no programs in $PROGRAM_LIST" >&2; return 1; }
}

build_programs() {  # extra cmake arguments; builds the programs and the gallery's previews only
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
  read_programs
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${PROGRAMS[@]}"
}

build_web() {  # the browser build into $WEB_BUILD_DIR/site/, with the native build's previews
  # The previews are recorded by the native programs (build/), as the gallery's are.
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target gallery_previews
  build_web_tree
}

build_web_tree() {  # the browser build alone, once the native build's previews are made
  # Debian's emscripten finds its JavaScript modules only in Debian's node
  # module folder, which another node first on the path does not search.
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  emcmake cmake -S "$ROOT" -B "$WEB_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPAGEDEMOS_BENCH=OFF -DPAGEDEMOS_PREVIEWS=OFF \
    -DPAGEDEMOS_WEB_PREVIEWS="$BUILD_DIR/share/pagedemos/gallery" >/dev/null
  cmake --build "$WEB_BUILD_DIR" --parallel "$JOBS"
}
