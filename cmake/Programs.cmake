# Where `cmake --install` puts a program and its data folder. The host finds
# the data folder of an installed program at <bin>/../share/pagedemos/<name>
# (platform/host/run/program_files.h), so these two stay siblings under the prefix.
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

# add_dos_program(NAME ENTRY function SOURCES files... [LIBS targets...] [DATA folder] [NO_INSTALL])
#
# Builds the program's code as the library NAME_code (so tests can call its
# entry function) and the executable NAME, whose main is the host's: it reads
# the options, makes the machine and calls ENTRY. DATA is the program's data
# folder in the source tree (for flipbook, drive D). The program and its data
# folder are installed unless NO_INSTALL (a program made only for the tests).
function(add_dos_program NAME)
  cmake_parse_arguments(ARG "NO_INSTALL" "ENTRY;DATA" "SOURCES;LIBS" ${ARGN})
  add_library(${NAME}_code STATIC ${ARG_SOURCES})
  target_link_libraries(${NAME}_code PUBLIC platform_runtime ${ARG_LIBS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  headers_of(${NAME}_code PUBLIC ${folder})
  if(EMSCRIPTEN)
    # The browser build: the program joins the one module of web/.
    set(data "")
    if(ARG_DATA)
      set(data ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
    endif()
    set_property(GLOBAL APPEND PROPERTY PAGEDEMOS_WEB_PROGRAMS ${NAME})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_ENTRY_${NAME} ${ARG_ENTRY})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_DATA_${NAME} "${data}")
    return()
  endif()
  set(PROGRAM_NAME ${NAME})
  set(PROGRAM_ENTRY ${ARG_ENTRY})
  if(ARG_DATA)
    program_data_folder(${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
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
    install_program(${NAME} DATA ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
  elseif(NOT ARG_NO_INSTALL)
    install_program(${NAME})
  endif()
endfunction()

# add_windows_program(NAME ENTRY namespace::function HEADER header LIBS targets... DATA folder)
#
# The same for a program of the windowed system (platform/host/run/programs.h):
# the executable NAME, whose main is the host's, calls ENTRY (declared in
# HEADER) with the machine, its folder and the reader of its pictures. Its
# code is in LIBS; DATA is the folder it comes with.
function(add_windows_program NAME)
  cmake_parse_arguments(ARG "" "ENTRY;HEADER;DATA" "LIBS" ${ARGN})
  if(EMSCRIPTEN)
    # The browser build: the program joins the one module of web/.
    set_property(GLOBAL APPEND PROPERTY PAGEDEMOS_WEB_WINDOWS_PROGRAMS ${NAME})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_ENTRY_${NAME} ${ARG_ENTRY})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_HEADER_${NAME} ${ARG_HEADER})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_LIBS_${NAME} ${ARG_LIBS})
    set_property(GLOBAL PROPERTY PAGEDEMOS_WEB_DATA_${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
    return()
  endif()
  set(PROGRAM_NAME ${NAME})
  set(PROGRAM_ENTRY ${ARG_ENTRY})
  set(PROGRAM_DECLARATION "#include \"${ARG_HEADER}\"")
  program_data_folder(${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
  set(PROGRAM_DATA ${PAGEDEMOS_INSTALL_DATADIR}/${NAME})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_program_main.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp @ONLY)
  add_executable(${NAME} ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_main.cpp)
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} platform_host)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install_program(${NAME} DATA ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA})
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
