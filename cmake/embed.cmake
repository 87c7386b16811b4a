# The package driver travels inside the binary: its Python source becomes a
# C++ string constant in a generated header. Editing the .py file re-runs the
# configure step, which rewrites the header only when the text changed.
set(zelvo_driver_source ${CMAKE_SOURCE_DIR}/src/kernelbypass/package_driver.py)
set(zelvo_driver_header ${CMAKE_BINARY_DIR}/generated/kernelbypass/package_driver_source.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zelvo_driver_source})

file(READ ${zelvo_driver_source} zelvo_driver_text)
string(FIND "${zelvo_driver_text}" ")zelvo_driver\"" zelvo_driver_clash)
if(NOT zelvo_driver_clash EQUAL -1)
  message(FATAL_ERROR "${zelvo_driver_source} holds the raw string delimiter used to embed it")
endif()

file(CONFIGURE OUTPUT ${zelvo_driver_header} @ONLY CONTENT
"// Generated from src/kernelbypass/package_driver.py; do not edit.
#pragma once

#include <string_view>

namespace zelvo::kernelbypass {

inline constexpr std::string_view kPackageDriverSource = R\"zelvo_driver(@zelvo_driver_text@)zelvo_driver\";

}  // namespace zelvo::kernelbypass
")
