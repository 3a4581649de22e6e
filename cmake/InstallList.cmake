# The list of what an install wrote, kept under the prefix, where the account that installed can read it and use
# it to remove the install again. CMake's own list goes into the build folder, which another account (a teacher
# installing from a tree that root built) may not write: the install then leaves that one out rather than fail
# after every file is in place. Included last, so that its rule runs after every other install rule.
set(IM_INSTALL_LIST ${IM_INSTALL_MODULE_DIR}/install_manifest.txt)
install(CODE "set(IM_BUILD_DIR \"${PROJECT_BINARY_DIR}\")\nset(IM_INSTALL_LIST \"${IM_INSTALL_LIST}\")")
install(CODE [[
  set(im_list "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${IM_INSTALL_LIST}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${im_list}")
  list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" im_content)
  message(STATUS "Installing: ${im_list}")
  file(WRITE "${im_list}" "${im_content}\n")
  # The name CMake gives its own list next.
  if(CMAKE_INSTALL_COMPONENT)
    set(im_manifest "${IM_BUILD_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(im_manifest "${IM_BUILD_DIR}/install_manifest.txt")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${im_manifest}" RESULT_VARIABLE im_writable
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT im_writable EQUAL 0)
    message(STATUS "Not written: ${im_manifest} (this account may not write the build folder)")
    # Ends the install script here, before CMake writes its own list.
    return()
  endif()
]])
