# Installation of the program with its README and examples, and the packages CPack makes of it:
# a .deb and a .tar.gz on Linux, a .zip on Windows (cpack in the build directory).
include(GNUInstallDirs)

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
# The README's links and picture.
install(FILES docs/accuracy.md docs/example_set_1.png DESTINATION ${vantrel_doc_dir}/docs)
install(FILES examples/example.in examples/series.in examples/batch.in
        DESTINATION ${vantrel_doc_dir}/examples)

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR vantrel)
set(CPACK_PACKAGE_CONTACT "vantrel developers")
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
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-numpy, python3-pandas, python3-matplotlib")
endif()
include(CPack)
