add_library(zelvo_warnings INTERFACE)
if(MSVC)
  target_compile_options(zelvo_warnings INTERFACE /W4)
else()
  target_compile_options(zelvo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(ZELVO_WERROR)
    target_compile_options(zelvo_warnings INTERFACE -Werror)
  endif()
endif()
