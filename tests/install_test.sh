#!/usr/bin/env bash
# cmake --install into a temporary prefix, then from the prefix only:
#  - the installed headers are the source tree's own files, unchanged, and
#    each compiles alone as C++17;
#  - tests/install_consumer, a project of its own, finds pagelib with
#    find_package, builds and runs, as C++17 and as C++20;
#  - installed programs run headless and show the same pictures as in the
#    build tree, and without their installed data file they fail, so the data
#    comes from share/pagedemos/<program> under the prefix.
#  - no installed program holds a path of the source or build tree, and a
#    moved prefix still works.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR CMAKE CXX VERSION LIBDIR GENERATOR-ARGUMENTS...
# (the outer build's -G, -A, -T and CMAKE_MAKE_PROGRAM, for the consumer's configure)
set -euo pipefail
build=$1 source=$2 cmake=$3 cxx=$4 version=$5 libdir=$6
generator=("${@:7}")

work=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }

# The layout: every program of the build's list but the tests' own in bin/.
source "$source/scripts/program_list.sh"
list=$build/programs.tsv
installed=$(listed_programs "$list" demo gallery) && tests_own=$(listed_programs "$list" test) ||
  fail "no list of programs in $build"
[ -n "$installed" ] || fail "no programs in $list"
for program in $installed; do
  [ -x "$prefix/bin/$program" ] || fail "missing bin/$program"
done
for program in $tests_own; do
  [ ! -e "$prefix/bin/$program" ] || fail "the tests' own program $program was installed"
done
for file in share/pagedemos/flipbook/Test.bmp share/pagedemos/maze_window/wall.bmp \
            share/pagedemos/maze_window/Map.dat include/pagelib/pagelib/pagelib.h \
            include/pagelib/common/page.h include/pagelib/common/palette.h \
            "$libdir/libpagelib.a" "$libdir/cmake/pagelib/pagelibConfig.cmake" \
            "$libdir/cmake/pagelib/pagelibConfigVersion.cmake"; do
  [ -e "$prefix/$file" ] || fail "missing $file"
done
[ ! -e "$prefix/include/common" ] || fail "include/common was installed outside the package's folder"

# The installed headers: each the source file at the same path, byte for byte
# (so their includes resolve as in the tree), none bringing the library's names
# into the global namespace, each complete and C++17 on its own.
headers=$(cd "$prefix/include/pagelib" && find . -type f | sed 's|^\./||' | sort)
[ -n "$headers" ] || fail "no headers installed"
for header in $headers; do
  cmp -s "$prefix/include/pagelib/$header" "$source/$header" || fail "installed $header is not the source's $header"
  if grep -n 'using pagelib::\|using namespace pagelib' "$prefix/include/pagelib/$header"; then fail "installed $header names pagelib's names globally"; fi
  printf '#include <%s>\n' "$header" |
    "$cxx" -std=c++17 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only -I "$prefix/include/pagelib" -x c++ - ||
    fail "installed $header does not compile alone as C++17"
done

# The outside project, built against the prefix alone, at the language level
# the package promises and at the collection's own.
for standard in 17 20; do
  consumer=$work/consumer-$standard
  "$cmake" -S "$source/tests/install_consumer" -B "$consumer" "${generator[@]}" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCONSUMER_CXX_STANDARD="$standard" \
    -DCMAKE_PREFIX_PATH="$prefix" -DPAGELIB_VERSION="$version" >"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "the C++$standard consumer does not configure"; }
  "$cmake" --build "$consumer" --verbose >>"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "the C++$standard consumer does not build"; }
  grep -q -- "-std=c++$standard" "$work/consumer.log" || { cat "$work/consumer.log"; fail "the consumer was not built as C++$standard"; }
  # A generator of several configurations puts it in a folder of its own.
  program=$(find "$consumer" -name install_consumer -type f -perm -u+x | head -n 1)
  [ -n "$program" ] || fail "the C++$standard consumer built no install_consumer"
  "$program" || fail "the C++$standard consumer's results are wrong"
done

# A version the package does not promise is refused.
if "$cmake" -S "$source/tests/install_consumer" -B "$work/consumer-next" "${generator[@]}" \
     -DCMAKE_CXX_COMPILER="$cxx" \
     -DCMAKE_PREFIX_PATH="$prefix" -DPAGELIB_VERSION=99.0 >/dev/null 2>&1; then
  fail "find_package(pagelib 99.0) was accepted"
fi

# No installed program holds a path of the source or the build tree: each
# finds its data beside its executable, so the prefix can be moved.
for binary in "$prefix"/bin/*; do
  for tree in "$source" "$build"; do
    if strings "$binary" | grep -qF "$tree"; then fail "$(basename "$binary") holds the path $tree"; fi
  done
done
moved=$work/moved
cp -a "$prefix" "$moved"
"$moved/bin/flipbook" --headless --keys "wait:10" --dump "$work/flipbook-moved.raw" || fail "a moved flipbook failed"
"$build/bin/flipbook" --headless --keys "wait:10" --dump "$work/flipbook-built.raw" || fail "built flipbook failed"
cmp -s "$work/flipbook-moved.raw" "$work/flipbook-built.raw" || fail "a moved flipbook shows another picture"
rm -rf "$moved"

# Installed programs: program | keys | the data file that, removed, makes the run fail.
while IFS='|' read -r program keys data_file; do
  "$prefix/bin/$program" --headless --keys "$keys" --dump "$work/$program-installed.raw" ||
    fail "installed $program failed"
  "$build/bin/$program" --headless --keys "$keys" --dump "$work/$program-built.raw" ||
    fail "built $program failed"
  cmp -s "$work/$program-installed.raw" "$work/$program-built.raw" ||
    fail "installed $program shows another picture than the built one"
  rm "$prefix/share/pagedemos/$program/$data_file"
  status=0
  "$prefix/bin/$program" --headless --keys "$keys" 2>"$work/$program.err" || status=$?
  [ "$status" -eq 1 ] || fail "installed $program without its $data_file: exit status $status, want 1"
  grep -q "^$program: " "$work/$program.err" || fail "installed $program: no error report: $(cat "$work/$program.err")"
done <<'PROGRAMS'
flipbook|wait:10|Test.bmp
maze_window|tab enter +left wait:3 -left|wall.bmp
PROGRAMS
echo "install_test: installed under $prefix, consumer and programs ran"
