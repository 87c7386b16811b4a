# Third-party libraries come from the system (Debian -dev packages on Linux,
# the cross-built prefix for the Windows build); nothing is vendored.
add_library(zelvo_deps INTERFACE)

# The shipped Linux programs are linked fully statically (C library, C++
# runtime, expat), so that one build runs on any Linux distribution whatever
# its C library version: the release presets turn this on, the debug,
# sanitizer and test builds stay dynamic. zelvo_link_like_program
# (hardening.cmake) applies it.
option(ZELVO_STATIC_PROGRAMS "Link zelvo_configure and zelvo_preview fully statically (Linux)" OFF)

find_package(EXPAT REQUIRED)
if(ZELVO_STATIC_PROGRAMS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A static link needs expat's archive; FindEXPAT picks the shared library.
  find_library(ZELVO_EXPAT_ARCHIVE NAMES libexpat.a REQUIRED)
  target_include_directories(zelvo_deps INTERFACE ${EXPAT_INCLUDE_DIRS})
  target_link_libraries(zelvo_deps INTERFACE ${ZELVO_EXPAT_ARCHIVE})
else()
  target_link_libraries(zelvo_deps INTERFACE EXPAT::EXPAT)
endif()

find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(zelvo_deps INTERFACE nlohmann_json::nlohmann_json)

if(WIN32)
  # The cross-built expat is a static library.
  target_compile_definitions(zelvo_deps INTERFACE XML_STATIC)
  target_link_libraries(zelvo_deps INTERFACE ole32 oleaut32 wbemuuid shell32 advapi32 iphlpapi ws2_32)
endif()
