# The installed files of res/ (stylesheets, the flash chip table): copied into
# <dir>/res of the build tree, where a program in <dir> looks for them, and
# installed into the shared data folder (cmake/Install.cmake).
file(GLOB KELVORA_RES_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/*.xslt ${PROJECT_SOURCE_DIR}/res/*.ini)

function(kv_copy_res_files dir)
  foreach(f ${KELVORA_RES_FILES})
    get_filename_component(name ${f} NAME)
    configure_file(${f} ${dir}/res/${name} COPYONLY)
  endforeach()
endfunction()
