# Reading the list of programs a build writes when it is configured
# (programs.tsv in the build folder, made by cmake/Programs.cmake from the
# programs' records): a header line that starts with "#" and names the fields,
# then a line a program, its fields separated by tabs, the keys joined by "; ".
#
#   listed_programs LIST ROLE...      the names of the programs of these roles
#                                     (demo, gallery, test), in the list's order
#   listed_field LIST NAME FIELD      one field of NAME's line (role, kind,
#                                     picture, preview, gallery, keys)
#   build_program_list BIN_DIR        the list of the build whose programs are in BIN_DIR

listed_programs() {  # LIST ROLE...
  local list=$1
  shift
  [ -r "$list" ] || { echo "no list of programs at $list (configuring the build writes it)" >&2; return 1; }
  awk -F'\t' -v roles="$*" '
    BEGIN { split(roles, wanted, " "); for (i in wanted) role[wanted[i]] = 1 }
    /^#/ { next }
    $2 in role { print $1 }' "$list"
}

listed_field() {  # LIST NAME FIELD
  [ -r "$1" ] || { echo "no list of programs at $1 (configuring the build writes it)" >&2; return 1; }
  awk -F'\t' -v name="$2" -v field="$3" '
    /^#/ { sub(/^# /, ""); for (i = 1; i <= NF; i++) column[$i] = i; next }
    $1 == name && (field in column) { print $column[field]; found = 1 }
    END { exit found ? 0 : 1 }' "$1"
}

build_program_list() {  # BIN_DIR
  echo "$1/../programs.tsv"
}
