# Sources generated at build time.
#
# The character tables of the configuration reader (printable characters and
# the names behind \N{...} escapes) come from Debian's unicode-data files, so
# both the Linux and the Windows build use the same data without ICU.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZELVO_UNICODE_DIR "/usr/share/unicode" CACHE PATH "Folder holding UnicodeData.txt and NameAliases.txt")
set(zelvo_unicode_inputs ${ZELVO_UNICODE_DIR}/UnicodeData.txt ${ZELVO_UNICODE_DIR}/NameAliases.txt)
foreach(input IN LISTS zelvo_unicode_inputs)
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "${input} is missing: install the Debian package unicode-data")
  endif()
endforeach()

set(zelvo_unicode_generator ${CMAKE_SOURCE_DIR}/src/text/generate_unicode_tables.py)
set(zelvo_unicode_tables ${CMAKE_BINARY_DIR}/generated/text/unicode_tables.cpp)
add_custom_command(
  OUTPUT ${zelvo_unicode_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/config
  COMMAND Python3::Interpreter ${zelvo_unicode_generator} ${zelvo_unicode_inputs} ${zelvo_unicode_tables}
  DEPENDS ${zelvo_unicode_generator} ${zelvo_unicode_inputs}
  COMMENT "Generating the Unicode character tables"
  VERBATIM)
target_sources(zelvo_core PRIVATE ${zelvo_unicode_tables})

# The encodings a service template may declare: names and single-byte code
# tables from the codec registry of the build machine's Python (the codecs
# that Python's own XML parser reads through), for both OS builds.
set(zelvo_encoding_generator ${CMAKE_SOURCE_DIR}/src/apply/generate_xml_encoding_tables.py)
set(zelvo_encoding_tables ${CMAKE_BINARY_DIR}/generated/apply/xml_encoding_tables.cpp)
add_custom_command(
  OUTPUT ${zelvo_encoding_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/apply
  COMMAND Python3::Interpreter ${zelvo_encoding_generator} ${zelvo_encoding_tables}
  DEPENDS ${zelvo_encoding_generator}
  COMMENT "Generating the XML encoding tables"
  VERBATIM)
target_sources(zelvo_core PRIVATE ${zelvo_encoding_tables})
