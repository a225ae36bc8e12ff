#!/bin/bash
# A made-up program added to the collection (tests/made_up_program, its
# folder and one CMake call, with -DPAGEDEMOS_EXTRA_PROGRAMS) reaches
# everything the list of programs feeds, in builds of its own: the build's
# list file after the collection's programs, the gallery's catalogue
# (compiled), the gallery's preview of it, the web test's cases and, where
# emscripten is found, the browser build's module (its generated tables
# compiled) with the page's list. What is written by hand is held against
# the list: the README's check prints the program's row to add and names the
# count to change, the pictures page's check prints its section. A bad record
# stops the configure with a line that says what is wrong.
# Usage: made_up_program_test.sh SOURCE_DIR CMAKE GENERATOR-ARGUMENTS...
# (the outer build's -G, -A, -T and CMAKE_MAKE_PROGRAM: its builds are made alike)
set -u
source_dir=$1
cmake=$2
generator=("${@:3}")
. "$source_dir/scripts/program_list.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "made-up program test FAILED: $*"; exit 1; }
fixture=$source_dir/tests/made_up_program
line='A made-up program; its line has a semicolon and "quotes".'

configure() {  # FOLDER CMAKE-COMMAND... : the collection with the made-up program, no tests
  local folder=$1
  shift
  "$@" -S "$source_dir" -B "$folder" "${generator[@]}" -DBUILD_TESTING=OFF \
    -DPAGEDEMOS_BENCH=OFF "-DPAGEDEMOS_EXTRA_PROGRAMS=$fixture" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "$folder does not configure with the made-up program"; }
}

# SETTING|ERROR: the fixture's record made bad by SETTING, and what the configure says.
bad_records=(
  "MADE_UP_KEYS=no colon here|KEYS are \"key: what it does\" texts"
  "MADE_UP_KEYS=|a program of the collection has a GALLERY line, its KEYS and a PREVIEW"
  "MADE_UP_NAME=gallery|program gallery: added twice"
)
for entry in "${bad_records[@]}"; do
  setting=${entry%%|*} error=${entry#*|}
  if "$cmake" -S "$source_dir" -B "$work/bad" "${generator[@]}" -DBUILD_TESTING=OFF \
       -DPAGEDEMOS_BENCH=OFF "-DPAGEDEMOS_EXTRA_PROGRAMS=$fixture" "-D$setting" >"$work/bad.log" 2>&1; then
    fail "the configure took a bad record ($setting)"
  fi
  # CMake breaks a message's lines: the log is read as one line.
  tr -s ' \n' '  ' <"$work/bad.log" | grep -qF -- "$error" ||
    { cat "$work/bad.log"; fail "a bad record ($setting) did not say: $error"; }
  rm -rf "$work/bad"
done
echo "  bad records: ${#bad_records[@]} refused, each with its line"
compile() {  # FOLDER OBJECT...: the objects built, each a path in FOLDER (DIR/CMakeFiles/TARGET.dir/FILE.o)
  local folder=$1 object
  shift
  for object in "$@"; do
    if [ -f "$folder/build.ninja" ]; then
      "$cmake" --build "$folder" --target "$object"
    elif [ -f "$folder/Makefile" ]; then
      # Makefiles name an object in its folder's own Makefile by the file alone.
      "$cmake" --build "$folder/${object%%/CMakeFiles/*}" --target "${object#*.dir/}"
    else
      # Another generator builds the object's whole target.
      local target=${object%.dir/*}
      "$cmake" --build "$folder" --target "${target##*/}"
    fi >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "cannot compile $object in $folder"; }
  done
}
# in_build_files FOLDER PATTERN: a rule the generator wrote in FOLDER matches PATTERN.
in_build_files() {
  grep -rqs --include=build.ninja --include='*.ninja' --include=build.make --include=link.txt \
    --include='*.vcxproj' --include=project.pbxproj -- "$2" "$1"
}
# expect_in FILE TEXT WHAT: FILE holds TEXT (bytes, so a compiled library too).
expect_in() { grep -aqF -- "$2" "$1" || fail "$3 lacks $2"; }

native=$work/native
configure "$native" "$cmake"
list=$native/programs.tsv
[ "$(listed_programs "$list" demo | tail -n 1)" = made_up ] || fail "made_up is not the last program of $list"
[ "$(listed_field "$list" made_up gallery)" = "$line" ] || fail "made_up's gallery line in $list: $(listed_field "$list" made_up gallery)"
[ "$(listed_field "$list" made_up keys)" = "any key: ends; Esc: ends too" ] || fail "made_up's keys in $list"
[ "$(listed_field "$list" made_up picture)" = "wait:3" ] || fail "made_up's picture keys in $list"
listed_programs "$list" demo gallery | grep -qx gallery || fail "the gallery left the list"

compile "$native" gallery/CMakeFiles/gallery_catalogue.dir/catalogue.cpp.o
catalogue=$native/gallery/CMakeFiles/gallery_catalogue.dir/catalogue.cpp.o
expect_in "$catalogue" "$line" "the gallery's catalogue"
expect_in "$catalogue" "Esc: ends too" "the gallery's catalogue"
in_build_files "$native" "made_up --headless --keys enter --record .*share/pagedemos/gallery/made_up.gif" ||
  fail "the gallery has no preview of made_up recorded by its key script"
echo "  the native build: made_up in the list, the gallery's catalogue and its previews"

"$source_dir/tests/web_test.sh" --cases "$list" >"$work/cases" || fail "the web test lists no cases"
grep -qxF "made_up|wait:3|" "$work/cases" || fail "the web test has no case of made_up with its picture keys"
grep -qxF "mazewalk|w*3 d*5|" "$work/cases" || fail "the web test lost mazewalk's case"
echo "  the web test: a case of made_up, its picture keys"

# The README and the pictures page are held against the list; their checks
# name the lines to add.
count=$(listed_programs "$list" demo | wc -l)
row='| `made_up` | '"$line"' | any key: ends; Esc: ends too |'
if "$source_dir/tests/readme_programs_test.sh" "$list" "$source_dir/README.md" "$source_dir/docs" >"$work/readme.log"; then
  fail "the README's check passed without a row for made_up"
fi
expect_in "$work/readme.log" "has no row for made_up" "the README's check"
expect_in "$work/readme.log" "add this line after the row of blank:" "the README's check"
grep -qxF -- "$row" "$work/readme.log" || { cat "$work/readme.log"; fail "the README's check does not print the row: $row"; }
expect_in "$work/readme.log" "README.md line 3 says \"Thirteen small graphics demonstration programs\"; the records (cmake/Programs.cmake) hold $count programs" "the README's check"
[ "$(grep -c FAILED "$work/readme.log")" = 2 ] || { cat "$work/readme.log"; fail "the README's check names more than made_up's row and the count"; }
if "$source_dir/scripts/pictures" --programs "$list" --docs 2>"$work/pictures.log"; then
  fail "the pictures page's check passed without made_up"
fi
expect_in "$work/pictures.log" "lacks the picture of made_up" "the pictures page's check"
expect_in "$work/pictures.log" "![made_up](pictures/made_up.png)" "the pictures page's check"
grep -qxF 'build/bin/made_up --headless --keys "wait:3" --shot docs/pictures/made_up.png' "$work/pictures.log" ||
  fail "the pictures page's check does not print made_up's command"
[ "$(grep -c "lacks the picture" "$work/pictures.log")" = 1 ] || fail "the pictures page's check names more than made_up"
echo "  the README's check names made_up's row and the count; the pictures page's check its section"

if ! command -v emcmake >/dev/null; then
  echo "  the browser build: not tried (no emcmake; Debian's emscripten has it)"
  exit 0
fi
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
web=$work/web
configure "$web" emcmake "$cmake" -DCMAKE_BUILD_TYPE=Release -DPAGEDEMOS_PREVIEWS=OFF
expect_in "$web/web/web_programs.cpp" "void RunMadeUp(platform::Runtime& runtime);" "the module's table"
expect_in "$web/web/web_programs.cpp" '{"made_up", "", &RunMadeUp},' "the module's table"
compile "$web" web/CMakeFiles/pagedemos.dir/web_programs.cpp.o gallery/CMakeFiles/gallery_catalogue.dir/catalogue.cpp.o
expect_in "$web/gallery/CMakeFiles/gallery_catalogue.dir/catalogue.cpp.o" "$line" "the page's catalogue"
in_build_files "$web" "made_up_code" || fail "the module does not link made_up's code"
echo "  the browser build: made_up in the module's table and the page's catalogue"
echo "made-up program test passed"
