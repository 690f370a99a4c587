# The layer check on the small tree of fixture/: it passes on the tree as
# made, then fails on each planted include with the file, the line and the
# two libraries, and passes again once the plant is gone.
#   cmake -DWORK=<dir> -DFIXTURE=<fixture> -DMODULES=<cmake dir> -DGENERATOR=<g> -P CheckerTest.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK}/src)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
                        -DLAYER_MODULES=${MODULES}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "the fixture does not configure:\n${output}")
endif()

function(run_check expect_pass expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DGRAPH=${WORK}/build/layer-graph.cmake -DROOT=${WORK}/src
                          -DFOLDERS=model,link,app -P ${MODULES}/CheckLayers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_pass AND result)
    message(FATAL_ERROR "the check fails on a tree that keeps the order:\n${output}")
  endif()
  if(NOT expect_pass AND NOT result)
    message(FATAL_ERROR "the check passes on a planted include (expected \"${expected}\"):\n${output}")
  endif()
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not say \"${expected}\":\n${output}")
  endif()
  message(STATUS "as expected:\n${output}")
endfunction()

run_check(TRUE "6 includes of the tree's own headers follow the library graph")

# file | line planted after the file's last line | what the check must say
set(plants
  "model/Gain.cpp|#include \"link/Queue.h\"|model/Gain.cpp:4: includes link/Queue.h: fixture_model does not link fixture_link"
  "model/Gain.h|#include \"app/Form.h\"|model/Gain.h:3: includes app/Form.h: fixture_model does not link fixture_app"
  "link/Queue.cpp|  #  include \"../app/Form.h\"|link/Queue.cpp:4: includes ../app/Form.h: fixture_link does not link fixture_app")
foreach(plant IN LISTS plants)
  string(REPLACE "|" ";" fields "${plant}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  file(READ ${WORK}/src/${file} original)
  file(APPEND ${WORK}/src/${file} "${line}\n")
  run_check(FALSE "${expected}")
  file(WRITE ${WORK}/src/${file} "${original}")
endforeach()
run_check(TRUE "includes of the tree's own headers follow the library graph")
