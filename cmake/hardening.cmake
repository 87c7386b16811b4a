# Optimised Linux builds get the hardening Debian expects of a program that
# runs as root: fortified libc calls, the stack protector and a read-only GOT
# (RELRO with immediate binding). Debug builds skip fortification, which needs
# optimisation.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MSVC)
  target_compile_options(zelvo_core PUBLIC
    -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  target_link_options(zelvo_configure PRIVATE LINKER:-z,relro,-z,now)
endif()
