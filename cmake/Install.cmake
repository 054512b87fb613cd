# What `cmake --install build/default --prefix P` puts in place: the three programs in
# P/bin, the shipped CAM folder (read-only once installed) in P/share/kelvor-cam/CAM, the
# desktop entry with its icon and the .kcd file type, and the font licence. The programs
# find the CAM folder from their own location (bin/../share/kelvor-cam/CAM).
include(GNUInstallDirs)

set(KCAM_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/kelvor-cam)

install(TARGETS kcam kcam-host Feedlink_lite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped CAM folder; the built tools.db joins it from Servers/NcToolDb.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/CAM/ DESTINATION ${KCAM_SHARE_DIR}/CAM
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)

set(KCAM_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${KCAM_DESKTOP_DIR}/kelvor-cam.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KCAM_DESKTOP_DIR}/kelvor-cam.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KCAM_DESKTOP_DIR}/kelvor-cam.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/data/CAM/Fonts/DejaVuSans-LICENSE.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvor-cam)

# The install test: installs into a temporary prefix, makes it read-only and runs the
# installed programs from there; see scripts/install-test.sh.
if(KCAM_BUILD_TESTS)
  add_test(NAME InstallReadOnly
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/install-test.sh ${PROJECT_BINARY_DIR}
            $<TARGET_FILE:kcamHostInstalledFoldersTests>)
  set_tests_properties(InstallReadOnly PROPERTIES LABELS apps TIMEOUT 900 RUN_SERIAL TRUE)
endif()
