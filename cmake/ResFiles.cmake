# The installed files of res/ (stylesheets, the flash chip table) copied into
# <dir>/res of the build tree, where a program in <dir> looks for them.
function(kv_copy_res_files dir)
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/*.xslt ${PROJECT_SOURCE_DIR}/res/*.ini)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    configure_file(${f} ${dir}/res/${name} COPYONLY)
  endforeach()
endfunction()
