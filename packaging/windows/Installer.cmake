# Windows: both programs in one folder, an NSIS installer with a Start-menu
# entry and an uninstaller, and a zip of the same folder for those who unpack
# (build/windows/tuner-VERSION-win64.exe and .zip). The programs are linked
# statically: nothing else is installed.
install(TARGETS tunerctl RUNTIME DESTINATION . COMPONENT tuner)
if(BUILD_TUNER_GUI)
  install(TARGETS tuner RUNTIME DESTINATION . COMPONENT tuner)
  set(CPACK_PACKAGE_EXECUTABLES tuner "Tuner")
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
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/makensis-amd64)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN tuner.exe)
include(CPack)
