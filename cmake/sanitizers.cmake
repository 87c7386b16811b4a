add_library(zelvo_sanitizers INTERFACE)
option(ZELVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZELVO_SANITIZE)
  target_compile_options(zelvo_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(zelvo_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
