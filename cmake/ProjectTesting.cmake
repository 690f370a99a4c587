# Helpers shared by every CMakeLists of the tree.
include(GoogleTest)

# Cross builds: every program the tests run goes through the script
# `emulator` in the build folder (scripts and benchmarks use the same
# script): for the board, the emulator with the shim of tests/emulation
# preloaded; for Windows, wine in a prefix of the build folder, without
# wine's debugging chatter.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  if(WIN32)
    file(WRITE ${PROJECT_BINARY_DIR}/emulator
         "#!/bin/sh\nexport WINEPREFIX=\"\${WINEPREFIX:-${PROJECT_BINARY_DIR}/wine}\" WINEDEBUG=-all\nexec ${emulator} \"$@\"\n")
  else()
    file(WRITE ${PROJECT_BINARY_DIR}/emulator
         "#!/bin/sh\nexec ${emulator} -E LD_PRELOAD=${PROJECT_BINARY_DIR}/libnopidfd.so \"$@\"\n")
  endif()
  file(CHMOD ${PROJECT_BINARY_DIR}/emulator PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/emulator)
endif()

# Adds every immediate sub-folder of the current source folder that has a
# CMakeLists.txt, in name order, so a new subsystem needs no edit here.
function(add_subsystem_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The tests a ThreadSanitizer tree builds (target thread_tests) and runs: the
# tests marked THREADS, those that start threads or hand objects between them
# (the sanitizer finds nothing in a test of pure functions that the address
# tree does not). With SKIP_THREAD_TESTS a tree leaves those out (the thread
# tree runs them); with ONLY_PLAIN_TESTS it builds and runs only the tests
# marked PLAIN (their figures mean something only without sanitizers).
# Elsewhere the others are neither built by default nor registered.
add_custom_target(thread_tests)

# With TEST_SHARDS=N (scripts/test sets it) each test program runs as N
# processes, each taking its share of the cases (GoogleTest's sharding),
# instead of one process per case: starting a sanitized Qt program costs more
# CPU time than most cases do. `ctest -R` then selects programs; run one case
# with the program's --gtest_filter.
set(TEST_SHARDS 0 CACHE STRING "Run each test program as this many processes (0: one process per test case)")

# project_test(NAME <exe> LABEL <tuner|mediahost> SOURCES ... [LIBS ...] [ENV ...] [TIMEOUT s] [THREADS] [PLAIN] [ISOLATED])
# Builds one GoogleTest executable and registers its tests with CTest: each
# case on its own, or in TEST_SHARDS shares. ISOLATED keeps one process per
# case for a program whose cases cannot share one.
function(project_test)
  cmake_parse_arguments(T "THREADS;PLAIN;ISOLATED" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  set(default_timeout 120)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${default_timeout})
  endif()
  set(in_thread_set ${T_THREADS})
  set(in_this_tree ON)
  if((SANITIZE MATCHES "thread" AND NOT in_thread_set) OR (SKIP_THREAD_TESTS AND in_thread_set)
     OR (ONLY_PLAIN_TESTS AND NOT T_PLAIN))
    set(in_this_tree OFF)
  endif()
  if(in_this_tree)
    add_executable(${T_NAME} ${T_SOURCES})
  else()
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  endif()
  if(in_thread_set)
    add_dependencies(thread_tests ${T_NAME})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # The code under test keeps the sanitizers' -O1; the tests' own code, which
  # the tests barely run, builds in about 40% less time without optimisation.
  if(SANITIZE)
    target_compile_options(${T_NAME} PRIVATE -O0)
  endif()
  if(SANITIZE MATCHES "thread")
    list(APPEND T_ENV "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-qt.supp")
  endif()
  # The environment goes through `cmake -E env` as the test's launcher: CTest's
  # ENVIRONMENT property loses all but the first entry of a list when it is
  # passed through test discovery.
  if(T_ENV)
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR
                 ${CMAKE_COMMAND} -E env ${T_ENV} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  if(TARGET nopidfd)
    add_dependencies(${T_NAME} nopidfd)
  endif()
  if(NOT in_this_tree)
    return()
  endif()
  # A fresh tree has no record of how long each test took: the tests given
  # longer timeouts (browsers, players, whole programs) start first, longest
  # first, so that none is left running alone at the end. CTest orders the
  # others by the times it records.
  set(properties LABELS "${T_LABEL}")
  if(T_TIMEOUT GREATER default_timeout)
    list(APPEND properties COST ${T_TIMEOUT})
  endif()
  if(TEST_SHARDS GREATER 0 AND NOT T_ISOLATED)
    add_test_shards(${T_NAME} ${TEST_SHARDS} ${T_TIMEOUT} ${properties})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties} TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# add_test_shards(<exe> <shards> <case-timeout> [test properties...])
# Registers the program as <shards> tests, NAME.shard1 and on, each running
# its share of the cases in one process. A shard runs several cases one
# after the other: its timeout is five cases' worth (a loaded machine took
# three for seven of tunerctl's cases under ThreadSanitizer).
function(add_test_shards target shards case_timeout)
  math(EXPR timeout "${case_timeout} * 5")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}.shard${number})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES ${ARGN} TIMEOUT ${timeout}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# test_program_path(<var> <target>)
# The path by which a test starts one of the built programs: the program
# itself, or in a cross build a script that runs it in the emulator (the
# test itself already runs there, and emulation does not carry over exec).
function(test_program_path var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/emulated/${target})
  file(GENERATE OUTPUT ${script}
       CONTENT "#!/bin/sh\nexec ${CMAKE_CROSSCOMPILING_EMULATOR} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${var} ${script} PARENT_SCOPE)
endfunction()
