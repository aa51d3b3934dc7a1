# Runs make-pictures into a scratch directory and checks that every .bgra file
# it writes is byte for byte the committed one in resources/pictures/.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-pictures failed: ${result}")
endif()
foreach(index 0 1 2)
  foreach(kind bgra png)
    if(NOT EXISTS ${OUTPUT}/picture${index}.${kind})
      message(FATAL_ERROR "make-pictures did not write picture${index}.${kind}")
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/picture${index}.bgra ${COMMITTED}/picture${index}.bgra
    RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "picture${index}.bgra from make-pictures differs from resources/pictures/picture${index}.bgra: "
                        "rebuild the update-pictures target and commit the result")
  endif()
endforeach()
message(STATUS "make-pictures reproduces resources/pictures/picture0..2.bgra")
