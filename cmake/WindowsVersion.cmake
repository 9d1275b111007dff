# kv_add_version_resource(target description): the program file carries the
# project version, which the program reads back as its own.
function(kv_add_version_resource target description)
  set(KV_RC_DESCRIPTION "${description}")
  set(KV_RC_FILENAME "${target}.exe")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/platform/windows/kelvora.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
