# cmake -DPROGRAM=EXE -DKEYS=SCRIPT -DWANT=PNG -DHAVE=PNG -DCOMPARE=EXE -P expected_picture.cmake
# Runs the program headless with the key script, writes the picture it ends on
# to HAVE and compares it pixel for pixel with WANT.
get_filename_component(folder ${HAVE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${PROGRAM} --headless --keys ${KEYS} --shot ${HAVE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --keys \"${KEYS}\" ended with status ${status}")
endif()
execute_process(COMMAND ${COMPARE} ${WANT} ${HAVE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture differs from ${WANT}")
endif()
