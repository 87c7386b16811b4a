# Read by cpack once per generator. The .rpm installs component "programs"
# only (programs, manual pages, notices); the .deb adds component "debian"
# (copyright, changelog, lintian overrides).
if(CPACK_GENERATOR STREQUAL "RPM")
  list(REMOVE_AT CPACK_INSTALL_CMAKE_PROJECTS 2)
  list(INSERT CPACK_INSTALL_CMAKE_PROJECTS 2 programs)
endif()
