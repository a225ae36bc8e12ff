# Where `cmake --install` puts a program and its data folder. The host finds
# the data folder of an installed program at <bin>/../share/pagedemos/<name>
# (platform/host/run/program_files.h), so these two stay siblings under the prefix.
# This is the one place that says share/pagedemos: the host's code and the
# browser build's files (web/) are given it.
set(PAGEDEMOS_INSTALL_BINDIR bin)
set(PAGEDEMOS_INSTALL_DATADIR share/pagedemos)

# install_program(NAME [DATA folder]): installs the executable NAME in bin/ and
# the data folder (absolute, in the source tree) as share/pagedemos/NAME.
function(install_program NAME)
  cmake_parse_arguments(ARG "" "DATA" "" ${ARGN})
  install(TARGETS ${NAME} RUNTIME DESTINATION ${PAGEDEMOS_INSTALL_BINDIR})
  if(ARG_DATA)
    install(DIRECTORY ${ARG_DATA}/ DESTINATION ${PAGEDEMOS_INSTALL_DATADIR}/${NAME})
  endif()
endfunction()

# The build tree is laid out as an installed prefix: the programs in bin/,
# each data folder at share/pagedemos/NAME beside it (here a link to the
# folder in the source tree), so a program finds its data relative to its own
# executable in both and holds no path of the build machine.
function(program_data_folder NAME FOLDER)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/${PAGEDEMOS_INSTALL_DATADIR})
  file(CREATE_LINK ${FOLDER} ${PROJECT_BINARY_DIR}/${PAGEDEMOS_INSTALL_DATADIR}/${NAME} SYMBOLIC)
endfunction()

# The list of programs. Every program the build makes has a record, kept in
# GLOBAL properties: PAGEDEMOS_PROGRAMS names them in the order they were
# added (the gallery's order), and PAGEDEMOS_PROGRAM_<FIELD>_<NAME> holds each
# field. The gallery's catalogue (gallery/), the browser build's module (web/)
# and the tests' picture checks read the properties; at the end of the
# configure the list is also written to programs.tsv in the build folder, for
# the scripts and the shell tests (scripts/program_list.sh reads it).
#
# A record's fields:
#   ROLE          demo (one of the collection: the gallery offers it, the
#                 scripts build and run it), gallery (the launcher), or test
#                 (made for the tests only: never offered nor installed)
#   KIND          dos, windows (its main is the host's), or other
#   GALLERY       the gallery's line of what it shows, in the system font's characters
#                 (the README's table of programs shows it too)
#   KEYS          what its keys do: a "key: what it does" text each, for help screens
#   PREVIEW       the key script of the gallery's recorded preview. Keys that
#                 a program reads without waiting are spaced by a few empty reads
#                 (paced_keys: each a pass of its frame loop, about 16 ms), so the
#                 recording moves at about the pace of a held key; a program that
#                 leaves its picture at Escape gets a script that stops before it
#                 (the run ends when the script is used up, on the last picture).
#   PICTURE       the key script of its picture in docs/pictures.md (scripts/pictures)
#   ENTRY, HEADER, LIBS, DATA   how the browser build calls it and the data folder it comes with
set(PAGEDEMOS_PROGRAM_FIELDS ROLE KIND GALLERY KEYS PREVIEW PICTURE ENTRY HEADER LIBS DATA)

# program_record(NAME ROLE role KIND kind [GALLERY text] [KEYS text...]
#                [PREVIEW script] [PICTURE script] [ENTRY ...] [HEADER ...] [LIBS ...] [DATA folder])
function(program_record NAME)
  # PARSE_ARGV: a text with a semicolon in it stays one value.
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ROLE;KIND;GALLERY;PREVIEW;PICTURE;ENTRY;HEADER;DATA"
                        "KEYS;LIBS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "program ${NAME}: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_property(listed GLOBAL PROPERTY PAGEDEMOS_PROGRAMS)
  if(NAME IN_LIST listed)
    message(FATAL_ERROR "program ${NAME}: added twice")
  endif()
  if(NOT ARG_ROLE MATCHES "^(demo|gallery|test)$" OR NOT ARG_KIND MATCHES "^(dos|windows|other)$")
    message(FATAL_ERROR "program ${NAME}: ROLE is demo, gallery or test, KIND dos, windows or other")
  endif()
  if(ARG_ROLE STREQUAL "demo")
    if(NOT ARG_GALLERY OR NOT ARG_KEYS OR NOT ARG_PREVIEW)
      message(FATAL_ERROR "program ${NAME}: a program of the collection has a GALLERY line, its KEYS and a PREVIEW")
    endif()
    get_property(catalogue_made GLOBAL PROPERTY PAGEDEMOS_CATALOGUE_MADE)
    if(catalogue_made)
      message(FATAL_ERROR "program ${NAME}: added after the gallery made its catalogue; add its folder before gallery/")
    endif()
  endif()
  # The list file is a line a program and a tab between fields; the keys are
  # joined by "; " there.
  foreach(text IN LISTS ARG_GALLERY ARG_PREVIEW ARG_PICTURE ARG_KEYS)
    if(text MATCHES "[\t\n]")
      message(FATAL_ERROR "program ${NAME}: a tab or a line break in '${text}'")
    endif()
  endforeach()
  foreach(key IN LISTS ARG_KEYS)
    if(key MATCHES ";" OR NOT key MATCHES "^[^:]+: .")
      message(FATAL_ERROR "program ${NAME}: KEYS are \"key: what it does\" texts without a semicolon, not '${key}'")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PAGEDEMOS_PROGRAMS ${NAME})
  foreach(field IN LISTS PAGEDEMOS_PROGRAM_FIELDS)
    set_property(GLOBAL PROPERTY PAGEDEMOS_PROGRAM_${field}_${NAME} "${ARG_${field}}")
  endforeach()
endfunction()

# program_field(OUT NAME FIELD): a field of NAME's record.
function(program_field OUT NAME FIELD)
  get_property(value GLOBAL PROPERTY PAGEDEMOS_PROGRAM_${FIELD}_${NAME})
  set(${OUT} "${value}" PARENT_SCOPE)
endfunction()

# programs_of_roles(OUT ROLE...): the programs of these roles, in their order.
function(programs_of_roles OUT)
  get_property(programs GLOBAL PROPERTY PAGEDEMOS_PROGRAMS)
  set(chosen "")
  foreach(name IN LISTS programs)
    program_field(role ${name} ROLE)
    if(role IN_LIST ARGN)
      list(APPEND chosen ${name})
    endif()
  endforeach()
  set(${OUT} "${chosen}" PARENT_SCOPE)
endfunction()

# cxx_string(OUT TEXT): TEXT as a C++ string literal.
function(cxx_string OUT TEXT)
  string(REPLACE "\\" "\\\\" TEXT "${TEXT}")
  string(REPLACE "\"" "\\\"" TEXT "${TEXT}")
  set(${OUT} "\"${TEXT}\"" PARENT_SCOPE)
endfunction()

# program_keys_definition(OUT NAME): the C++ definition of kKeys, NAME's
# record's KEYS as a span of texts (an empty one for none), for its main.
function(program_keys_definition OUT NAME)
  program_field(keys ${NAME} KEYS)
  if(NOT keys)
    set(${OUT} "constexpr platform::host::ProgramKeys kKeys;" PARENT_SCOPE)
    return()
  endif()
  set(texts "")
  foreach(key IN LISTS keys)
    cxx_string(key "${key}")
    list(APPEND texts "${key}")
  endforeach()
  list(JOIN texts ", " texts)
  set(${OUT} "constexpr std::string_view kKeys[] = {${texts}};" PARENT_SCOPE)
endfunction()

# KEY repeated COUNT times, each followed by `wait:PAUSE`, appended to the
# variable OUT: a held key as a preview's script gives it.
function(paced_keys OUT KEY COUNT PAUSE)
  string(REPEAT "${KEY} wait:${PAUSE} " ${COUNT} keys)
  set(${OUT} "${${OUT}}${keys}" PARENT_SCOPE)
endfunction()

# Writes programs.tsv: a header line (starting with #), then a line a program
# with the fields below, tab-separated. Called once, when the configure ends.
function(write_program_list)
  set(columns name ROLE KIND PICTURE PREVIEW GALLERY KEYS)
  string(TOLOWER "${columns}" header)
  string(REPLACE ";" "\t" text "# ${header}")
  string(APPEND text "\n")
  get_property(programs GLOBAL PROPERTY PAGEDEMOS_PROGRAMS)
  foreach(name IN LISTS programs)
    set(line ${name})
    foreach(field IN LISTS columns)
      if(NOT field STREQUAL "name")
        program_field(value ${name} ${field})
        if(field STREQUAL "KEYS")
          string(REPLACE ";" "; " value "${value}")
        endif()
        string(APPEND line "\t${value}")
      endif()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/programs.tsv.new "${text}")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/programs.tsv.new ${PROJECT_BINARY_DIR}/programs.tsv ONLY_IF_DIFFERENT)
  file(REMOVE ${PROJECT_BINARY_DIR}/programs.tsv.new)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL write_program_list)

# The record arguments add_dos_program and add_windows_program take.
set(PAGEDEMOS_RECORD_VALUES GALLERY PREVIEW PICTURE)
set(PAGEDEMOS_RECORD_LISTS KEYS)

# add_dos_program(NAME ENTRY function SOURCES files... [LIBS targets...] [DATA folder] [NO_INSTALL]
#                 GALLERY text KEYS text... PREVIEW script [PICTURE script])
#
# Builds the program's code as the library NAME_code (so tests can call its
# entry function) and the executable NAME, whose main is the host's: it reads
# the options, makes the machine and calls ENTRY. DATA is the program's data
# folder in the source tree (for flipbook, drive D). The program and its data
# folder are installed unless NO_INSTALL (a program made only for the tests,
# whose record's role is test). The rest is the program's record (above).
function(add_dos_program NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_INSTALL" "ENTRY;DATA;${PAGEDEMOS_RECORD_VALUES}"
                        "SOURCES;LIBS;${PAGEDEMOS_RECORD_LISTS}")
  set(data "")
  if(ARG_DATA)
    set(data ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
  endif()
  set(role demo)
  if(ARG_NO_INSTALL)
    set(role test)
  endif()
  program_record(${NAME} ROLE ${role} KIND dos ENTRY ${ARG_ENTRY} DATA "${data}"
    GALLERY "${ARG_GALLERY}" KEYS ${ARG_KEYS}
    PREVIEW "${ARG_PREVIEW}" PICTURE "${ARG_PICTURE}")
  add_library(${NAME}_code STATIC ${ARG_SOURCES})
  target_link_libraries(${NAME}_code PUBLIC platform_runtime ${ARG_LIBS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  headers_of(${NAME}_code PUBLIC ${folder})
  if(EMSCRIPTEN)
    # The browser build: the program joins the one module of web/.
    return()
  endif()
  set(PROGRAM_NAME ${NAME})
  set(PROGRAM_ENTRY ${ARG_ENTRY})
  program_keys_definition(PROGRAM_KEYS ${NAME})
  if(ARG_DATA)
    program_data_folder(${NAME} ${data})
    set(PROGRAM_DATA ${PAGEDEMOS_INSTALL_DATADIR}/${NAME})
  else()
    set(PROGRAM_DATA "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/dos_program_main.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp @ONLY)
  add_executable(${NAME} ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp)
  target_link_libraries(${NAME} PRIVATE ${NAME}_code platform_host)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  if(NOT ARG_NO_INSTALL AND ARG_DATA)
    install_program(${NAME} DATA ${data})
  elseif(NOT ARG_NO_INSTALL)
    install_program(${NAME})
  endif()
endfunction()

# add_windows_program(NAME ENTRY namespace::function HEADER header LIBS targets... DATA folder
#                     GALLERY text KEYS text... PREVIEW script [PICTURE script])
#
# The same for a program of the windowed system (platform/host/run/programs.h):
# the executable NAME, whose main is the host's, calls ENTRY (declared in
# HEADER) with the machine, its folder and the reader of its pictures. Its
# code is in LIBS; DATA is the folder it comes with.
function(add_windows_program NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ENTRY;HEADER;DATA;${PAGEDEMOS_RECORD_VALUES}"
                        "LIBS;${PAGEDEMOS_RECORD_LISTS}")
  set(data ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
  program_record(${NAME} ROLE demo KIND windows ENTRY ${ARG_ENTRY} HEADER ${ARG_HEADER} LIBS ${ARG_LIBS}
    DATA ${data} GALLERY "${ARG_GALLERY}" KEYS ${ARG_KEYS}
    PREVIEW "${ARG_PREVIEW}" PICTURE "${ARG_PICTURE}")
  if(EMSCRIPTEN)
    # The browser build: the program joins the one module of web/.
    return()
  endif()
  set(PROGRAM_NAME ${NAME})
  set(PROGRAM_ENTRY ${ARG_ENTRY})
  set(PROGRAM_DECLARATION "#include \"${ARG_HEADER}\"")
  program_keys_definition(PROGRAM_KEYS ${NAME})
  program_data_folder(${NAME} ${data})
  set(PROGRAM_DATA ${PAGEDEMOS_INSTALL_DATADIR}/${NAME})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_program_main.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp @ONLY)
  add_executable(${NAME} ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp)
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} platform_host)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install_program(${NAME} DATA ${data})
endfunction()

# add_unit_test(NAME SOURCES files... LIBS targets...): a GoogleTest program run by CTest.
function(add_unit_test NAME)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} test_support GTest::gtest_main)
  target_precompile_headers(${NAME} REUSE_FROM test_precompiled_header)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  headers_of(${NAME} PRIVATE ${folder})
  target_compile_definitions(${NAME} PRIVATE
    PAGEDEMOS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PAGEDEMOS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
