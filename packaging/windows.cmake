# The Windows package: a ZIP of the three programs with the README and the licence as text files,
# to be unpacked into the game's folder or anywhere on the PATH.
#
#   cd build-windows && cpack -G ZIP     hockey-file-tools-VERSION-win64.zip

set(HOCKEY_PROGRAMS textedit gamehonours teamconv)
foreach(program IN LISTS HOCKEY_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION .)
endforeach()

# Notepad and the console read text with CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME hockey-file-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_VENDOR "the hockey file tools developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
