# Read by cpack for every generator: the .deb carries the Python package as well.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_directory)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${build_directory}" vantrel deb_python /)
endif()
