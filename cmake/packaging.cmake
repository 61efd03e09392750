# Installation of the program with its README, manual and examples, and the packages CPack makes
# of it: a .deb and a .tar.gz on Linux, a .zip on Windows (cpack in the build directory).
include(GNUInstallDirs)
set(VANTREL_MAINTAINER "vantrel developers <vantrel@example.org>" CACHE STRING
    "Maintainer of the .deb, as Name <address>: set by whoever builds the packages")

if(WIN32)
  # The zip unpacks to one folder: vantrel.exe, README.md, docs\ and examples\ side by side.
  set(vantrel_bin_dir .)
  set(vantrel_doc_dir .)
else()
  set(vantrel_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(vantrel_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(TARGETS vantrel RUNTIME DESTINATION ${vantrel_bin_dir})
install(FILES README.md DESTINATION ${vantrel_doc_dir})
# The manual that the README links to, with its pictures (the man page, on Linux, below).
install(FILES docs/command-line.md docs/install.md docs/python.md docs/web.md docs/accuracy.md
              docs/performance.md docs/architecture.md docs/example_set_1.png
              docs/design_chart.png docs/web_page.png
        DESTINATION ${vantrel_doc_dir}/docs)
install(FILES examples/example.in examples/series.in examples/batch.in
        DESTINATION ${vantrel_doc_dir}/examples)

# Files written at configure time below: a change reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
             ${PROJECT_SOURCE_DIR}/cmake/README-windows.txt)
if(WIN32)
  # For Notepad and Explorer: text files with CR LF, the licence and a first page to read.
  foreach(pair "LICENSE:LICENSE.txt" "CHANGELOG.md:CHANGELOG.txt" "cmake/README-windows.txt:README.txt")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 target)
    file(READ ${PROJECT_SOURCE_DIR}/${source} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_BINARY_DIR}/package/${target} "${content}")
    install(FILES ${CMAKE_BINARY_DIR}/package/${target} DESTINATION .)
  endforeach()
else()
  # The man page and the changelog compressed, as Debian has them; the licence as the copyright
  # file, and in the tarball under its own name too (cmake/tarball_licence.cmake).
  include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
  set(package_dir ${CMAKE_BINARY_DIR}/package)
  debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${package_dir}/changelog
                   "${VANTREL_MAINTAINER}")
  find_program(VANTREL_GZIP gzip REQUIRED)
  foreach(text ${PROJECT_SOURCE_DIR}/docs/vantrel.1 ${package_dir}/changelog)
    get_filename_component(name ${text} NAME)
    add_custom_command(OUTPUT ${package_dir}/${name}.gz
      COMMAND ${VANTREL_GZIP} -9nc ${text} > ${package_dir}/${name}.gz
      DEPENDS ${text} VERBATIM)
  endforeach()
  add_custom_target(vantrel_package_files ALL
                    DEPENDS ${package_dir}/vantrel.1.gz ${package_dir}/changelog.gz)
  install(FILES ${package_dir}/vantrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${package_dir}/changelog.gz DESTINATION ${vantrel_doc_dir})
  install(FILES LICENSE DESTINATION ${vantrel_doc_dir} RENAME copyright)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/tarball_licence.cmake)
  # The tarball promises every glibc from 2.34, whose systems may have an older C++ runtime:
  # the program carries its own (sanitizer builds need the shared one). libgcc stays shared:
  # linked in, its unwinder would need glibc 2.35.
  option(VANTREL_STATIC_CXX_RUNTIME "Link the C++ runtime into the program" ON)
  if(VANTREL_STATIC_CXX_RUNTIME AND NOT VANTREL_SANITIZE AND NOT VANTREL_SANITIZE_THREAD)
    target_link_options(vantrel PRIVATE -static-libstdc++ -Wl,-z,relro,-z,now)
    target_sources(vantrel PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/arc4random_fallback.cpp)
  endif()
endif()

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR vantrel)
set(CPACK_PACKAGE_CONTACT "${VANTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steady seepage toward drains, batch analysis of input sets")
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${vantrel_processor}")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantrel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the libraries the program links
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "vantrel reads a text file of input sets, each the dimensionless geometry of a\n\
drained cell, and solves every set by a fixed-point iteration over singular\n\
integrals. It writes a labelled report, one data line per set, free-surface\n\
tables and optionally a trace of the iteration, all plain text with\n\
reproducible digits. Examples are in /usr/share/doc/vantrel/examples.")

# Only the program's component; the Python package installs with cmake --install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};vantrel;Unspecified;/")

# ---- The Python package in the .deb --------------------------------------------------------------
# In /usr/lib/python3/dist-packages, where Debian's python3 imports it, beside /usr/bin/vantrel.
# A component of its own that only the .deb carries (cmake/cpack_python.cmake).
if(NOT WIN32)
  install(DIRECTORY python/vantrel DESTINATION lib/python3/dist-packages COMPONENT deb_python
          EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_python.cmake")
  # A package that installs a Python module depends on the interpreter (the program alone
  # would not need it); what the module imports is only recommended.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3:any")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-numpy, python3-pandas, python3-matplotlib")
endif()
include(CPack)
