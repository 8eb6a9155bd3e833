# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it (scripts/package):
#
#   bin/expedicao                              the host and its tools
#   lib/expedicao/libexpedicao.so              the module the host loads
#   lib/expedicao/libexpedicao_*.so            the platform's shared layers
#   lib/expedicao/libexpedicao_standin.so      the stand-in as an SQLite extension (LoadExt=)
#   share/man/man1/expedicao.1                 the manual page
#   share/bash-completion/completions/expedicao
#   share/doc/expedicao/README.md
#
# The translations are compiled into the libraries and the sample database is
# written on the first start, so nothing else is read at run time.

install(TARGETS expedicao RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed, the libraries are in the private folder; in the build tree, beside it.
set_target_properties(expedicao PROPERTIES
  INSTALL_RPATH "$ORIGIN/${EXPEDICAO_BIN_TO_LIBDIR}:$ORIGIN")
install(TARGETS expedicao_core expedicao_db expedicao_oracle_sql expedicao_oracle
                expedicao_oracle_server expedicao_module expedicao_standin
        LIBRARY DESTINATION ${EXPEDICAO_INSTALL_LIBDIR})
install(FILES ${EXPEDICAO_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${EXPEDICAO_BASH_COMPLETION}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME expedicao)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/expedicao)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME expedicao)
set(CPACK_PACKAGE_VENDOR "Expedição")
set(CPACK_PACKAGE_CONTACT "Expedição <expedicao@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shipping report module and its host program")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The shipping-report module (libexpedicao.so) with the host program that loads it and its "
  "command-line tools (report, sql, sample-db), and the Oracle stand-in on embedded SQLite.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # expedicao_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are private: dpkg-shlibdeps finds them in the package
# itself rather than asking which package provides them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/usr/${EXPEDICAO_INSTALL_LIBDIR})
# Reports are designed in Arial; Liberation Sans stands in for it, DejaVu for
# the screen's texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-liberation, fonts-dejavu-core")
# The stand-in reached through ODBC, and the ODBC tools to set a data source up.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, unixodbc")
set(CPACK_STRIP_FILES ON)
include(CPack)
