# Optimised Linux builds get the hardening Debian expects of a program that
# runs as root: fortified libc calls, the stack protector and a read-only GOT
# (RELRO with immediate binding). Debug builds skip fortification, which needs
# optimisation.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MSVC)
  target_compile_options(zelvo_core PUBLIC
    -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endif()

# The C++ runtime is linked into the program on Linux. Start-up is most of a
# file run's time, and with the shared libstdc++ most of start-up went to the
# dynamic linker binding its symbols (2.1 M instructions for `--help`, against
# 0.43 M linked in); the program also stops depending on the host's libstdc++
# version. Sanitized builds keep the shared runtime their runtime expects.
option(ZELVO_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into zelvo_configure (Linux)" ON)

# Links `target` the way the shipped program is linked (the start-up
# benchmark's reference program uses it too).
function(zelvo_link_like_program target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MSVC)
    target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ZELVO_STATIC_CXX_RUNTIME AND NOT ZELVO_SANITIZE)
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
endfunction()

zelvo_link_like_program(zelvo_configure)
zelvo_link_like_program(zelvo_preview)
