# Writes the vectors anew with the reference model and fails when any file
# differs from the committed one.
execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/reference.py vectors ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/reference.py failed")
endif()
foreach(name parse format scale store keys)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name}.txt ${SOURCE}/tests/vectors/${name}.txt
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "tests/vectors/${name}.txt differs from what tools/reference.py writes: "
                        "run tools/reference.py vectors tests/vectors and review the difference")
  endif()
endforeach()
