# Run by CPack on the staged files before it builds a package. For the
# Debian package: compress the manual pages, and add the copyright file and
# the changelog to the documentation folder, usr/share/doc/weighted-ld, which
# `cmake --install` fills under the same name. The copyright file gives the
# licence in full, so LICENSE is left out, as Debian asks.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(GLOB_RECURSE manual_pages "${staged}/share/man/*.[1-9]")
foreach(page IN LISTS manual_pages)
  # -n leaves the time out of the header, so the package is reproducible.
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(doc "${staged}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}")
if(NOT EXISTS "${doc}/README.md")
  message(FATAL_ERROR "the documentation is not installed in ${doc}")
endif()
file(REMOVE "${doc}/LICENSE")
file(COPY "${CPACK_WEIGHTED_LD_DEBIAN_FILES}/copyright" DESTINATION "${doc}")
configure_file("${CPACK_WEIGHTED_LD_DEBIAN_FILES}/changelog.in" "${doc}/changelog" @ONLY)
execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
