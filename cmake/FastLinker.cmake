# mold for every link when it is installed; never required. The test trees
# link dozens of programs, each with Qt and the sanitizers' runtimes, and
# mold links each in about a fifth of the default linker's CPU time. A tree
# that names a linker itself (-fuse-ld=...) keeps it; cross builds keep
# their toolchain's.
if(NOT CMAKE_CROSSCOMPILING AND NOT "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}" MATCHES "-fuse-ld=")
  find_program(MOLD_PROGRAM NAMES ld.mold mold)
  if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
