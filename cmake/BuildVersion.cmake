# Writes OUT, the header of the collection's version and the commit the build
# is made from, run at every build (platform/host/CMakeLists.txt) so that the
# commit follows new commits without configuring again. The file is written
# only when its text changes, so an unchanged commit rebuilds nothing.
#   cmake -DOUT=FILE -DNAME=COLLECTION -DVERSION=X.Y -DSOURCE_DIR=DIR [-DGIT=PATH] -P BuildVersion.cmake
# The commit is known only where git is and SOURCE_DIR is the top of a
# checkout (not a folder inside another project's); "" otherwise.
# ", modified" follows it when tracked files differ from it.
set(commit "")
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
      set(commit "")
    else()
      # No optional locks: a build never holds the index while someone commits.
      execute_process(COMMAND ${GIT} --no-optional-locks -C ${SOURCE_DIR} diff --quiet HEAD --
                      RESULT_VARIABLE modified OUTPUT_QUIET ERROR_QUIET)
      if(modified EQUAL 1)
        string(APPEND commit ", modified")
      endif()
    endif()
  endif()
endif()
string(CONCAT text "// Made by cmake/BuildVersion.cmake at every build.\n#pragma once\n\n"
         "#define PAGEDEMOS_NAME \"${NAME}\"\n#define PAGEDEMOS_VERSION \"${VERSION}\"\n#define PAGEDEMOS_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
