# im_embed_resources(<target> ENTRIES <entry>...)
#
# Compiles files into an OBJECT library <target> and registers them with the platform layer at start-up.
# An entry is "rc:<type>:<id>:<file>" for a resource of a numeric type and decimal id (10 RCDATA, 14 group icon),
# or "array:<name>:<file>" for a named byte array. Relative files are taken from the calling folder.
function(im_embed_resources target)
  cmake_parse_arguments(ARG "" "" "ENTRIES" ${ARGN})
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${target}_data.S")
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp")
  set(asm_text ".section .rodata\n")
  set(decls "")
  set(rows "")
  set(files "")
  set(index 0)
  foreach(entry IN LISTS ARG_ENTRIES)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 kind)
    if(kind STREQUAL "rc")
      list(GET parts 1 type)
      list(GET parts 2 id)
      list(GET parts 3 file)
      set(name "${id}")
    elseif(kind STREQUAL "array")
      set(type 0)
      set(id 0)
      list(GET parts 1 name)
      list(GET parts 2 file)
    else()
      message(FATAL_ERROR "im_embed_resources: bad entry '${entry}'")
    endif()
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endif()
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "im_embed_resources: missing file '${file}'")
    endif()
    list(APPEND files "${file}")
    set(sym "${target}_blob_${index}")
    string(APPEND asm_text ".balign 16\n.global ${sym}\n${sym}:\n.incbin \"${file}\"\n.global ${sym}_end\n${sym}_end:\n")
    string(APPEND decls "extern \"C\" const unsigned char ${sym}[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    string(APPEND rows "    {\"${name}\", ${type}u, ${id}u, ${sym}, static_cast<std::size_t>(${sym}_end - ${sym})},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm_text ".section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT "${asm}" CONTENT "${asm_text}" @ONLY)
  file(CONFIGURE OUTPUT "${cpp}" CONTENT
"// Generated: the table of files compiled into this target.
#include \"platform/resources/Embedded.h\"

${decls}
namespace {
const platform::EmbeddedResource kTable[] = {
${rows}};
const bool kRegistered = (platform::RegisterEmbeddedResources(kTable, sizeof kTable / sizeof kTable[0]), true);
}  // namespace
" @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${files}")
  # Fixed data, generated in the build folder: instrumented, its globals would carry that folder's name into the
  # program.
  set_source_files_properties("${cpp}" PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
  add_library(${target} OBJECT "${asm}" "${cpp}")
  target_link_libraries(${target} PRIVATE im_platform)
endfunction()
