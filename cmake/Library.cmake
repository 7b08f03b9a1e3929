# libkestrane.so.1: the ellipsoid, the projections, zones and grids, the
# geodesics and grid reductions, the datums and their transformations, angle
# texts, number texts and the errors (include/kestrane/), for the programs
# here and for other programs, with its CMake package (find_package(Kestrane)
# gives Kestrane::kestrane) and its pkg-config file (kestrane.pc). Included from src/CMakeLists.txt once the
# layers exist.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The SONAME's number: raised when a change breaks programs linked to the
# library before it.
set(KESTRANE_SOVERSION 1)

add_library(libkestrane SHARED ${PROJECT_SOURCE_DIR}/src/Version.cpp)
target_compile_definitions(libkestrane PRIVATE KESTRANE_VERSION="${PROJECT_VERSION}")
add_library(Kestrane::kestrane ALIAS libkestrane)
target_link_libraries(libkestrane PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,kestrane_geodesy,kestrane_angles,kestrane_platform>")
# The layers link the platform as well: every mention of it is the whole archive.
set_property(TARGET libkestrane PROPERTY LINK_LIBRARY_OVERRIDE_kestrane_platform WHOLE_ARCHIVE)
target_include_directories(libkestrane PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(libkestrane INTERFACE cxx_std_17)
set_target_properties(libkestrane PROPERTIES
  OUTPUT_NAME kestrane
  EXPORT_NAME kestrane
  VERSION ${PROJECT_VERSION}.0
  SOVERSION ${KESTRANE_SOVERSION}
  LINKER_LANGUAGE CXX)
# The library needs every symbol it uses, and exports only its own API, under
# the version node of its SONAME.
target_link_options(libkestrane PRIVATE -Wl,--no-undefined
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/libkestrane.map)
set_property(TARGET libkestrane APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/libkestrane.map)

install(TARGETS libkestrane EXPORT KestraneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_SKIP)
install(TARGETS libkestrane EXPORT KestraneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development NAMELINK_ONLY)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kestrane
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(KESTRANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrane)
install(EXPORT KestraneTargets NAMESPACE Kestrane:: DESTINATION ${KESTRANE_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestraneConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KestraneConfig.cmake INSTALL_DESTINATION ${KESTRANE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KestraneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KestraneConfig.cmake ${CMAKE_BINARY_DIR}/KestraneConfigVersion.cmake
  DESTINATION ${KESTRANE_CMAKE_DIR} COMPONENT development)
# The same package in the build tree (-DKestrane_DIR=BUILD): the targets of
# this tree beside the config file.
export(EXPORT KestraneTargets NAMESPACE Kestrane:: FILE ${CMAKE_BINARY_DIR}/KestraneTargets.cmake)

configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrane.pc.in ${CMAKE_BINARY_DIR}/kestrane.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kestrane.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
