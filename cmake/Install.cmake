# What `cmake --install` puts under the prefix, and the Debian package made
# from it by CPack. The compiler finds its configuration in share/qndx/ beside
# its bin/ directory, so both keep that layout.
include(GNUInstallDirs)

install(TARGETS qndx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The configuration and header library: whatever share/ holds.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/qndx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.qx3" PATTERN "*.inc" PATTERN "*.lib")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/editors)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qndx)
set(CPACK_PACKAGE_VERSION 3.0a15)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Compiler of a high-level DOS assembler language into TASM, NASM or MASM source")
set(CPACK_PACKAGE_DESCRIPTION
    "qndx translates 80x86 assembler mixed with high-level statements (IF, WHILE, FOR, CASE, procedures, data declarations, DOS and file statements, macros, FPU expressions) into assembler source for real-mode DOS programs and the PMODE and PMODE/W extenders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "qndx developers <qndx@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nasm, dosbox")
include(CPack)
