# Windows: every program of the tree (the tuner, tunerctl, the tests) gets the
# manifest of packaging/windows, so that it runs with UTF-8 as its code page
# like on Linux; the tuner is a windowed program (no console beside it) and
# carries its icon. Called once, after every folder has made its targets.
set(TUNER_ICONS_DIR "" CACHE PATH "The tuner's desktop icons (SIZExSIZE/apps/tuner.png) drawn by a Linux build")

function(add_windows_resources)
  set(manifest ${PROJECT_SOURCE_DIR}/packaging/windows/utf8.manifest)
  set(rc ${PROJECT_BINARY_DIR}/program.rc)
  set(extra_resources "")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "tuner")
        target_sources(${target} PRIVATE ${rc})
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
  if(TARGET tuner)
    add_tuner_resources()
  endif()
endfunction()

# tuner.exe: the GUI subsystem, and the manifest with the icon, joined by
# icotool from the PNG icons the Linux build draws for the desktop
# (scripts/build-windows draws them and names their folder).
function(add_tuner_resources)
  if(NOT TUNER_ICONS_DIR)
    message(FATAL_ERROR "TUNER_ICONS_DIR must name the tuner's icons drawn by a Linux build "
                        "(packaging/icons of its build tree); scripts/build-windows gives it")
  endif()
  find_program(ICOTOOL icotool REQUIRED)
  set(pngs "")
  foreach(size 16 32 48 64 128)
    list(APPEND pngs ${TUNER_ICONS_DIR}/${size}x${size}/apps/tuner.png)
  endforeach()
  # The largest is kept as PNG inside the icon, as Windows expects at 256 px.
  set(large ${TUNER_ICONS_DIR}/256x256/apps/tuner.png)
  add_custom_command(OUTPUT ${TUNER_ICON_FILE}
    COMMAND ${ICOTOOL} -c -o ${TUNER_ICON_FILE} ${pngs} -r ${large}
    DEPENDS ${pngs} ${large}
    COMMENT "Joining the tuner's icons into tuner.ico")
  add_custom_target(tuner_icon DEPENDS ${TUNER_ICON_FILE})

  set(manifest ${PROJECT_SOURCE_DIR}/packaging/windows/utf8.manifest)
  set(rc ${PROJECT_BINARY_DIR}/tuner.rc)
  set(extra_resources "1 ICON \"${TUNER_ICON_FILE}\"")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(tuner PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY tuner PROPERTIES OBJECT_DEPENDS ${TUNER_ICON_FILE})
  add_dependencies(tuner tuner_icon)
  set_target_properties(tuner PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
