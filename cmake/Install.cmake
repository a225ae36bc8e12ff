# What `cmake --install` puts under the prefix besides the programs and their
# data folders (install_program in Programs.cmake): the page library as a
# CMake package, so that another project can use it with
#
#   find_package(pagelib REQUIRED)
#   target_link_libraries(app PRIVATE pagelib::pagelib)
#
#   #include <pagelib/pagelib.h>     (everything in namespace pagelib)
#
# Layout:
#   include/pagelib/                  the package's include folder (pagelib::pagelib adds it)
#     pagelib/pagelib.h, common/page.h, common/palette.h, common/thread_attachment.h
#                                     the library's own headers, as they stand in the source
#                                     tree, so that their includes resolve in both
#   lib/libpagelib.a (and every static library it links)
#   lib/cmake/pagelib/pagelibConfig.cmake, pagelibConfigVersion.cmake, pagelibTargets.cmake
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PAGELIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pagelib)

# The headers a user includes (pagelib.h, and the shared types' headers) and
# every "folder/file.h" they include, followed to the end. Configuring again
# when one of them changes keeps the list true.
function(pagelib_headers out)
  set(pending pagelib/pagelib.h common/page.h common/palette.h)
  set(found "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# pagelib and the project's libraries it links, directly or through others
# (a static library's private ones too); imported ones come from elsewhere.
function(pagelib_link_closure out)
  set(pending pagelib)
  set(found "")
  while(pending)
    list(POP_FRONT pending target)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" target "${target}")
    if(target IN_LIST found OR NOT TARGET ${target})
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND found ${target})
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Each header is installed unchanged under the package's include folder, at
# its path in the source tree.
set(PAGELIB_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/pagelib)
pagelib_headers(headers)
foreach(header IN LISTS headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${PAGELIB_INCLUDE_DIR}/${folder})
endforeach()

# What a user of the installed library needs: the include folder, the language
# level of the headers and, when the library was built with the sanitizers,
# their run time at link time.
target_include_directories(pagelib INTERFACE $<INSTALL_INTERFACE:${PAGELIB_INCLUDE_DIR}>)
target_compile_features(pagelib INTERFACE cxx_std_17)
if(PAGEDEMOS_SANITIZE)
  target_link_options(pagelib INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

pagelib_link_closure(libraries)
install(TARGETS ${libraries} EXPORT pagelibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT pagelibTargets NAMESPACE pagelib:: DESTINATION ${PAGELIB_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pagelibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pagelibConfig.cmake INSTALL_DESTINATION ${PAGELIB_CMAKE_DIR})
# 0.x: a new minor version may change the library.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pagelibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pagelibConfig.cmake ${PROJECT_BINARY_DIR}/pagelibConfigVersion.cmake
        DESTINATION ${PAGELIB_CMAKE_DIR})

if(BUILD_TESTING)
  # Installs into a temporary prefix; an outside project and installed programs use it.
  add_test(NAME install
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   ${CMAKE_COMMAND} ${CMAKE_CXX_COMPILER} ${PROJECT_VERSION} ${CMAKE_INSTALL_LIBDIR}
                   ${PAGEDEMOS_GENERATOR_ARGS})
  set_tests_properties(install PROPERTIES TIMEOUT 300)
endif()
