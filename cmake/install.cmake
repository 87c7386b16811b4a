# What an installation holds: the two programs in sbin and, outside Windows,
# their manual pages, the third-party notices and the documents a Debian
# package must carry. Test tools, the unit-test binary and fixtures have no
# install rule and stay in the build. Component "programs" is what every
# Linux package holds; "debian" only the .deb (packaging/cpack.cmake).
include(GNUInstallDirs)

install(TARGETS zelvo_configure zelvo_preview RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR}
        COMPONENT programs)

if(NOT WIN32)
  # Debian names the package with a hyphen; its documents go under that name.
  set(ZELVO_PACKAGE_NAME zelvo-configure)
  set(ZELVO_PACKAGE_MAINTAINER "ZELVO maintainers <zelvo-maintainers@nostrel.example>"
      CACHE STRING "Maintainer named in the package and its changelog")

  find_program(ZELVO_GZIP gzip REQUIRED)
  set(zelvo_packaging_out ${CMAKE_BINARY_DIR}/packaging)

  # gzip -9n: maximal compression and no name or time stamp, so the files
  # are reproducible and lintian finds them compressed as it expects.
  function(zelvo_gzip_configured template output)
    configure_file(${template} ${zelvo_packaging_out}/${output} @ONLY)
    add_custom_command(
      OUTPUT ${zelvo_packaging_out}/${output}.gz
      COMMAND ${ZELVO_GZIP} -9 -n -f -k ${zelvo_packaging_out}/${output}
      DEPENDS ${zelvo_packaging_out}/${output}
      VERBATIM)
  endfunction()

  zelvo_gzip_configured(${CMAKE_SOURCE_DIR}/packaging/zelvo_configure.8.in zelvo_configure.8)
  zelvo_gzip_configured(${CMAKE_SOURCE_DIR}/packaging/zelvo_preview.8.in zelvo_preview.8)
  zelvo_gzip_configured(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in changelog)
  add_custom_target(zelvo_packaging_files ALL
    DEPENDS ${zelvo_packaging_out}/zelvo_configure.8.gz ${zelvo_packaging_out}/zelvo_preview.8.gz
            ${zelvo_packaging_out}/changelog.gz)

  install(FILES ${zelvo_packaging_out}/zelvo_configure.8.gz ${zelvo_packaging_out}/zelvo_preview.8.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT programs)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/THIRD_PARTY_NOTICES
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZELVO_PACKAGE_NAME} COMPONENT programs)
  install(FILES ${zelvo_packaging_out}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZELVO_PACKAGE_NAME} COMPONENT debian)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${ZELVO_PACKAGE_NAME}
          COMPONENT debian)

  include(${CMAKE_SOURCE_DIR}/packaging/cpack.cmake)
endif()
