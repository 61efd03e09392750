# Run by CPack on each generator's staging tree before it packs it: the tarball carries the
# licence at its top as LICENSE (the .deb has it as Debian's copyright file only).
if(CPACK_GENERATOR STREQUAL "TGZ")
  file(COPY_FILE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/share/doc/vantrel/copyright"
       "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/LICENSE")
endif()
