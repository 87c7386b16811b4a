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
# benchmark's reference program uses it too). SHARED_RUNTIME keeps the host's
# libstdc++ in a dynamic build: for zelvo_preview, whose start-up time does
# not matter, that saves a second copy of the runtime.
function(zelvo_link_like_program target)
  cmake_parse_arguments(PARSE_ARGV 1 link "SHARED_RUNTIME" "" "")
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MSVC)
    return()
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
  if(ZELVO_STATIC_PROGRAMS AND NOT ZELVO_SANITIZE)
    # Position-independent, so the program image still lands at a random
    # address (it runs as root and parses files it is given). The C library
    # warns at link time about every function that would load shared objects
    # at run time (user, group and host look-ups through NSS, iconv through
    # gconv modules, dlopen): such a call would fail on a host without the
    # build machine's libraries, so a warning fails the link.
    target_link_options(${target} PRIVATE -static-pie LINKER:--gc-sections LINKER:--fatal-warnings)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ZELVO_STATIC_CXX_RUNTIME AND NOT ZELVO_SANITIZE
         AND NOT link_SHARED_RUNTIME)
    # The runtime's archives put each function in a section of its own:
    # --gc-sections leaves out those nothing calls, about 570 KB of the
    # 2.57 MB program (mostly libstdc++ code and its unwind tables).
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  endif()
endfunction()

zelvo_link_like_program(zelvo_configure)
zelvo_link_like_program(zelvo_preview SHARED_RUNTIME)
