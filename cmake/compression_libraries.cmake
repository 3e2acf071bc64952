# zlib and libzstd for the companion programs, weighted_ld_prepare (which
# reads compressed inputs) and weighted_ld_join (which writes compressed
# output): ZLIB::ZLIB, and where the build has libzstd, zstd_library and
# the definition WEIGHTED_LD_PREPARE_ZSTD for the targets that link it.
# Included by each program's folder, whose targets see only the libraries
# found there.
if(WIN32)
  # One .exe that runs alone, as weighted_ld.exe: zlib's static library.
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
# Debian has no libzstd for the Windows cross-builds: there zstd is refused
# with a message that says what to do instead.
if(WIN32)
  set(zstd_default OFF)
else()
  set(zstd_default ON)
endif()
option(WEIGHTED_LD_PREPARE_ZSTD "weighted_ld_prepare and weighted_ld_join read and write zstd (needs libzstd)" ${zstd_default})
if(WEIGHTED_LD_PREPARE_ZSTD)
  find_package(zstd CONFIG QUIET)
  if(TARGET zstd::libzstd_shared)
    set(zstd_library zstd::libzstd_shared)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(libzstd REQUIRED IMPORTED_TARGET libzstd)
    set(zstd_library PkgConfig::libzstd)
  endif()
endif()

# Links target with zlib, and with libzstd where the build has it.
function(link_compression_libraries target)
  target_link_libraries(${target} PUBLIC ZLIB::ZLIB)
  if(WEIGHTED_LD_PREPARE_ZSTD)
    target_link_libraries(${target} PUBLIC ${zstd_library})
    target_compile_definitions(${target} PUBLIC WEIGHTED_LD_PREPARE_ZSTD)
  endif()
endfunction()
