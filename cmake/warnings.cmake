add_library(zelvo_warnings INTERFACE)
if(MSVC)
  target_compile_options(zelvo_warnings INTERFACE /W4)
else()
  target_compile_options(zelvo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  # GCC 12 reports -Wrestrict for std::string concatenation at -O2 where no
  # overlap exists (GCC bug 105329); the warning carries no signal there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(zelvo_warnings INTERFACE -Wno-restrict)
  endif()
  if(ZELVO_WERROR)
    target_compile_options(zelvo_warnings INTERFACE -Werror)
  endif()
endif()
