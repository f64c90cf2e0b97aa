# A Debian package of the installed programs: cpack -G DEB (run in the build folder).
set(CPACK_PACKAGE_NAME vorpanel)
set(CPACK_PACKAGE_VENDOR "Omberly")
set(CPACK_PACKAGE_CONTACT "Vorpanel developers <vorpanel@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console for AlcoSensor IV and FST breath-alcohol instruments")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared-library dependencies are read off the built programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own dialogs in the operator's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_GENERATOR DEB)
include(CPack)
