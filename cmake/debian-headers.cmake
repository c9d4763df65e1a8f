# The header-only libraries of Debian's packages for a cross build, whose compiler must not see
# the rest of /usr/include: each is linked into a folder of the build's own. libcsv has no Windows
# build in Debian; its one function that the reports use is built from gamehonours/csv_write.c.
set(HOCKEY_DEBIAN_INCLUDE ${CMAKE_BINARY_DIR}/debian-include)
file(MAKE_DIRECTORY ${HOCKEY_DEBIAN_INCLUDE})
foreach(header IN ITEMS nlohmann csv.h)
    if(NOT EXISTS /usr/include/${header})
        message(FATAL_ERROR "/usr/include/${header} is missing: install nlohmann-json3-dev and libcsv-dev")
    endif()
    file(CREATE_LINK /usr/include/${header} ${HOCKEY_DEBIAN_INCLUDE}/${header} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${HOCKEY_DEBIAN_INCLUDE})
set(nlohmann_json_FOUND TRUE)
set(CSV_INCLUDE_DIR ${HOCKEY_DEBIAN_INCLUDE} CACHE PATH "csv.h")
add_library(hockey_csv_write STATIC ${PROJECT_SOURCE_DIR}/gamehonours/csv_write.c)
target_include_directories(hockey_csv_write PRIVATE ${HOCKEY_DEBIAN_INCLUDE})
set(CSV_LIBRARY hockey_csv_write CACHE STRING "libcsv")
