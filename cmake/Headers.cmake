# Which headers a target may include is decided by what it links. Sources
# include headers by their path from the top folder ("platform/machine/machine.h"),
# but no target sees the top folder itself: each folder's headers (and the
# .inc tables they include) are linked into an include root of their own,
# build/include/FOLDER/FOLDER/, and a target gets a root from the libraries it
# links (PUBLIC) or for its own sources (PRIVATE). A program's code that includes a header of the host, say,
# does not compile, since the program's libraries do not link the host.

# headers_of(TARGET PUBLIC|PRIVATE|INTERFACE FOLDER...): TARGET offers (or, PRIVATE,
# uses) the headers directly in each FOLDER, a path from the top folder.
function(headers_of TARGET SCOPE)
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" root_name ${folder})
    set(root ${PROJECT_BINARY_DIR}/include/${root_name})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.inc)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${TARGET} ${SCOPE} $<BUILD_INTERFACE:${root}>)
  endforeach()
endfunction()
