# The Debian package (cpack in build/): the program, its tools and its
# libraries in /usr/lib/rankwise, the commands on the path, a desktop entry
# and the icons.  The data never lives in the package's files.
set(RW_PACKAGE_DIR lib/rankwise)
install(TARGETS rankwise rankwise-dbcopy rankwise-seed rankwise-web RUNTIME DESTINATION ${RW_PACKAGE_DIR})
install(TARGETS emp kpi tpl prj sco Iquery LIBRARY DESTINATION ${RW_PACKAGE_DIR}/Sbin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/installed DESTINATION ${RW_PACKAGE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/rankwise.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/rankwise)

# The changelog and the manual pages, compressed as Debian keeps them
# (gzip -9n: no name or time inside, so the package is the same every build).
set(compressed ${CMAKE_BINARY_DIR}/package/compressed)
set(compressed_files ${compressed}/changelog.Debian.gz)
add_custom_command(OUTPUT ${compressed}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${compressed}/changelog.Debian.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
install(FILES ${compressed}/changelog.Debian.gz DESTINATION share/doc/rankwise)
foreach(command rankwise rankwise-dbcopy rankwise-seed rankwise-web)
  add_custom_command(OUTPUT ${compressed}/${command}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/man/${command}.1 > ${compressed}/${command}.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${command}.1 VERBATIM)
  list(APPEND compressed_files ${compressed}/${command}.1.gz)
  install(FILES ${compressed}/${command}.1.gz DESTINATION share/man/man1)
endforeach()
add_custom_target(rankwise-package-docs ALL DEPENDS ${compressed_files})
install(DIRECTORY ${RW_ICON_DIR}/ DESTINATION share/icons/hicolor)
# The scoring server as a service, installed but not enabled: a site turns it
# on once it has chosen its address and certificate.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/rankwise-web.service DESTINATION /lib/systemd/system)

# The commands as links into the program's directory: the program finds its
# libraries beside its real path.
set(links ${CMAKE_BINARY_DIR}/package/bin)
file(MAKE_DIRECTORY ${links})
foreach(command rankwise rankwise-dbcopy rankwise-seed rankwise-web)
  file(CREATE_LINK ../${RW_PACKAGE_DIR}/${command} ${links}/${command} SYMBOLIC)
  install(FILES ${links}/${command} DESTINATION bin)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rankwise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 3)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "Rankwise <support@rankwise.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "job evaluation and competency assessment")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The administrator records the organisation, keeps indicator libraries, builds\n"
  "templates and sets up evaluation projects; employees log in as judges and\n"
  "score; the administrator queries the results.  Data in an encrypted file per\n"
  "user, or on a PostgreSQL server shared by many PCs.  Judges may also score\n"
  "from a browser through the scoring server rankwise-web.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://rankwise.example.com/)
# The shared libraries come from what the binaries link; the window system's
# plugin and the Chinese font are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-zenhei, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
