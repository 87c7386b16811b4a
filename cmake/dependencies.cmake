# Third-party libraries come from the system (Debian -dev packages on Linux,
# the cross-built prefix for the Windows build); nothing is vendored.
add_library(zelvo_deps INTERFACE)

find_package(EXPAT REQUIRED)
target_link_libraries(zelvo_deps INTERFACE EXPAT::EXPAT)

find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(zelvo_deps INTERFACE nlohmann_json::nlohmann_json)

if(WIN32)
  # The cross-built expat is a static library.
  target_compile_definitions(zelvo_deps INTERFACE XML_STATIC)
  target_link_libraries(zelvo_deps INTERFACE ole32 oleaut32 wbemuuid shell32 advapi32 iphlpapi ws2_32)
endif()
