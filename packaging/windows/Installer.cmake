# Windows: both programs in one folder, an NSIS installer with Start-menu
# entries and an uninstaller, and a zip of the same folder for those who unpack
# (build/windows/tuner-VERSION-win64.exe and .zip). The programs are linked
# statically: nothing else is installed.
install(TARGETS tunerctl RUNTIME DESTINATION . COMPONENT tuner)
if(BUILD_TUNER_GUI)
  install(TARGETS tuner RUNTIME DESTINATION . COMPONENT tuner)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ReadMe.txt DESTINATION . COMPONENT tuner)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME tuner)
set(CPACK_PACKAGE_VENDOR "Car-audio processor software team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tuner-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tuning program of the car-audio processor")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tuner)
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME Tuner)
set(CPACK_NSIS_DISPLAY_NAME Tuner)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)  # the programs sit beside Uninstall.exe, not in bin
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/makensis-amd64)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# CPack's uninstaller removes its key under the vendor's; the vendor's goes
# too once that has left it empty. (NSIS takes one backslash where CMake and
# CPack's configuration have each halved two.)
set(CPACK_NSIS_DEFINES "Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'
FunctionEnd")
if(BUILD_TUNER_GUI)
  # The Start-menu entries are written here rather than by CPack, whose
  # targets would carry its folder in the path: the tuner, and the tuner on
  # its built-in simulator for trying it without a processor.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
      "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Tuner.lnk' '$INSTDIR\\\\tuner.exe'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Tuner (simulator).lnk' '$INSTDIR\\\\tuner.exe' '--simulator'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
      "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Tuner.lnk'
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Tuner (simulator).lnk'")
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN tuner.exe)
  # The uninstall entry shows the icon tuner.exe carries.
  set(CPACK_NSIS_INSTALLED_ICON_NAME tuner.exe)
  # The installer and the uninstaller show it too.
  set(TUNER_ICON_FILE ${PROJECT_BINARY_DIR}/tuner.ico CACHE INTERNAL "The tuner's icon (cmake/WindowsPrograms.cmake makes it)")
  set(CPACK_NSIS_MUI_ICON ${TUNER_ICON_FILE})
  set(CPACK_NSIS_MUI_UNIICON ${TUNER_ICON_FILE})
endif()
include(CPack)
