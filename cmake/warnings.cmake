add_library(zelvo_warnings INTERFACE)
if(MSVC)
  target_compile_options(zelvo_warnings INTERFACE /W4)
else()
  target_compile_options(zelvo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  # GCC 12 flags libstdc++'s own std::string code when it inlines it at -O2
  # and above (GCC bug 105651), which breaks the release build under -Werror.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(zelvo_warnings INTERFACE -Wno-restrict)
  endif()
  if(ZELVO_WERROR)
    target_compile_options(zelvo_warnings INTERFACE -Werror)
  endif()
endif()
