# Installing Kestrane, and its Debian packages (cpack -G DEB in the build
# folder), one for each component:
#   kestrane          the programs, their menu entries, icon, help and manual pages
#   libkestrane1      the shared library (cmake/Library.cmake)
#   libkestrane-dev   its headers, the .so link, the CMake and pkg-config files
#   python3-kestrane  the Python module (python/), where it is built
# Each carries the copyright file and the changelog under share/doc/PACKAGE.
# Included from the top-level CMakeLists.txt once the targets exist; what is
# installed without a component named is the programs'.
#
#   bin/kestrane                                  the program
#   bin/kestrane-geo                              its grid-to-geographic window
#   share/kestrane/Readme.txt                     the help text; the program's working
#                                                 folder when started from the menu
#   share/applications/kestrane.desktop           the menu entry
#   share/applications/kestrane-geo.desktop       the grid-to-geographic window's
#   share/icons/hicolor/scalable/apps/kestrane.svg   the icon
#   share/man/man1/kestrane.1.gz, kestrane-convert.1.gz   the manual pages
#   share/bash-completion/completions/kestrane-convert   its bash completion
#   share/doc/kestrane/*.md.gz                    the documents of doc/, which
#                                                 kestrane-convert(1) names
include(GNUInstallDirs)

get_filename_component(KESTRANE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(KESTRANE_DATA_DIR "${CMAKE_INSTALL_DATADIR}/kestrane")

if(TARGET kestrane)
  install(TARGETS kestrane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

install(FILES "${KESTRANE_ROOT}/share/Readme.txt" DESTINATION "${KESTRANE_DATA_DIR}")

# Help opens "Readme.txt" relative to the working folder, so the menu entry starts
# the program in the folder that holds it.
set(KESTRANE_INSTALLED_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/kestrane")
set(KESTRANE_INSTALLED_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/kestrane")
configure_file("${KESTRANE_ROOT}/data/kestrane.desktop.in"
               "${CMAKE_BINARY_DIR}/kestrane.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/kestrane.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The grid-to-geographic window: its program and its own menu entry, started in
# the same folder for the same Help.
if(TARGET kestrane-geo)
  install(TARGETS kestrane-geo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
set(KESTRANE_GEO_INSTALLED_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/kestrane-geo")
configure_file("${KESTRANE_ROOT}/data/kestrane-geo.desktop.in"
               "${CMAKE_BINARY_DIR}/kestrane-geo.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/kestrane-geo.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${KESTRANE_ROOT}/data/kestrane.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# kestrane-convert's bash completion, made from its option table at build
# time (src/cli/CMakeLists.txt), where bash-completion looks for it.
if(TARGET kestrane_completion)
  install(FILES "${CMAKE_BINARY_DIR}/completion/kestrane-convert"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
endif()

# The manual pages, made from their Markdown sources (man/*.md) by kestrane_docgen
# and compressed, as Debian keeps them.
find_program(KESTRANE_GZIP gzip REQUIRED)
if(TARGET kestrane_docgen)
  set(KESTRANE_MAN_PAGES)
  foreach(page kestrane kestrane-geo kestrane-convert)
    set(roff "${CMAKE_BINARY_DIR}/man/${page}.1")
    add_custom_command(
      OUTPUT "${roff}.gz"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
      COMMAND kestrane_docgen man "${KESTRANE_ROOT}/man/${page}.md" "${roff}" "${page}" 1
              "${PROJECT_VERSION}" "Kestrane ${PROJECT_VERSION}"
      COMMAND "${KESTRANE_GZIP}" -9nf "${roff}"
      DEPENDS kestrane_docgen "${KESTRANE_ROOT}/man/${page}.md"
      COMMENT "Manual page ${page}(1)")
    list(APPEND KESTRANE_MAN_PAGES "${roff}.gz")
  endforeach()
  add_custom_target(kestrane_man_pages ALL DEPENDS ${KESTRANE_MAN_PAGES})
  install(FILES ${KESTRANE_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

# The documents the manual pages name (doc/), beside the programs' copyright
# file and changelog, compressed as Debian keeps what it installs there.
set(KESTRANE_DOCUMENTS kestrane-convert library python accuracy performance)
set(KESTRANE_DOCUMENTS_GZ)
foreach(document IN LISTS KESTRANE_DOCUMENTS)
  set(gz "${CMAKE_BINARY_DIR}/doc/${document}.md.gz")
  add_custom_command(
    OUTPUT "${gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/doc"
    COMMAND "${KESTRANE_GZIP}" -9nc "${KESTRANE_ROOT}/doc/${document}.md" > "${gz}"
    DEPENDS "${KESTRANE_ROOT}/doc/${document}.md"
    COMMENT "Document ${document}.md")
  list(APPEND KESTRANE_DOCUMENTS_GZ "${gz}")
endforeach()
add_custom_target(kestrane_documents ALL DEPENDS ${KESTRANE_DOCUMENTS_GZ})
install(FILES ${KESTRANE_DOCUMENTS_GZ} DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kestrane" COMPONENT programs)

# The packages: their names, and for each the copyright file and the
# changelog, compressed as Debian keeps them.
set(KESTRANE_PACKAGES programs kestrane library libkestrane1 development libkestrane-dev
    python python3-kestrane)
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.gz"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/debian"
  COMMAND "${KESTRANE_GZIP}" -9nc "${KESTRANE_ROOT}/data/debian/changelog" > "${CMAKE_BINARY_DIR}/debian/changelog.gz"
  DEPENDS "${KESTRANE_ROOT}/data/debian/changelog"
  COMMENT "The packages' changelog")
add_custom_target(kestrane_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.gz")
while(KESTRANE_PACKAGES)
  list(POP_FRONT KESTRANE_PACKAGES component package)
  install(FILES "${KESTRANE_ROOT}/data/debian/copyright" "${CMAKE_BINARY_DIR}/debian/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
endwhile()

# The package installs under the same prefix the menu entry names (configure with
# -DCMAKE_INSTALL_PREFIX=/usr for a package that installs into /usr).
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME kestrane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Kestrane project")
set(CPACK_PACKAGE_CONTACT "The Kestrane project <kestrane@example.org>")
set(KESTRANE_PROGRAMS_SUMMARY
    "Latitude and longitude to transverse Mercator grid coordinates")
# Debian's description lines stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrane converts geographic coordinates on a reference ellipsoid into\ntransverse Mercator easting and northing with Redfearn's series, for six\ndatum presets or custom ellipsoid and projection parameters.\nKestrane Grid to Geographic (kestrane-geo) converts them back.")
# Each package's description: its synopsis, then the text (CPack would put a
# summary of its own before a component's first line).
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${KESTRANE_PROGRAMS_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs go into the package without their symbol tables, as Debian's do.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps (dpkg-dev) adds the versions of the libraries the program links;
# the Qt ones are named here as well; Help needs xdg-open, and the window the
# font of its layout's metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library is found where it was built, and the programs need exactly the
# library of their own build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/src")
set(KESTRANE_LIBRARY_DEPENDS "libkestrane1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
    "${KESTRANE_LIBRARY_DEPENDS}, libqt6widgets6, libqt6printsupport6, libqt6gui6, libqt6core6, xdg-utils, fonts-liberation2")

# The shared library: its shlibs file says which package gives libkestrane.so.1,
# of exactly this version. It is written here from the library's SONAME rather
# than by CPack (CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS), which takes every
# shared object of every package for a library and warns about the Python
# module's lack of a SONAME: an extension module is loaded by the interpreter
# with dlopen by its path, never linked by a program, so it has no SONAME and
# no place in a shlibs file, as Debian's own python3-* modules have none.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
get_target_property(KESTRANE_LIBRARY_NAME libkestrane OUTPUT_NAME)
get_target_property(KESTRANE_LIBRARY_SOVERSION libkestrane SOVERSION)
file(WRITE "${CMAKE_BINARY_DIR}/debian/shlibs"
     "lib${KESTRANE_LIBRARY_NAME} ${KESTRANE_LIBRARY_SOVERSION} libkestrane1 (= ${PROJECT_VERSION})\n")
# ldconfig runs from the package's trigger, as Debian's library packages do it.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA "${KESTRANE_ROOT}/data/debian/triggers;${CMAKE_BINARY_DIR}/debian/shlibs")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "transverse Mercator projections in extended precision (library)\nlibkestrane converts geographic coordinates to transverse Mercator grid\ncoordinates and back by Redfearn's and Krueger's series in 80-bit extended\nprecision, with UTM zones and zone to zone, datum transformations between\nAGD66, AGD84, GDA94, GDA2020 and ITRF2014 (Helmert and NTv2 grids),\ngeodesics by Karney's method, the grid calculations of a line and angle\ntexts.\n\nThis package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${KESTRANE_LIBRARY_DEPENDS}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "transverse Mercator projections in extended precision (development files)\nlibkestrane converts geographic coordinates to transverse Mercator grid\ncoordinates and back by Redfearn's and Krueger's series in 80-bit extended\nprecision, with UTM zones and zone to zone, datum transformations between\nAGD66, AGD84, GDA94, GDA2020 and ITRF2014 (Helmert and NTv2 grids),\ngeodesics by Karney's method, the grid calculations of a line and angle\ntexts.\n\nThis package holds the headers, the CMake package (find_package(Kestrane))\nand the pkg-config file (kestrane.pc).")

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENTS_ALL programs library development)
if(TARGET kestrane_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
include(CPack)
