# The cross toolchain has no GoogleTest of its own: build Debian's sources with it.
# Test programs then run under CMAKE_CROSSCOMPILING_EMULATOR (Wine).
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(KV_GTEST_SOURCE /usr/src/googletest/googletest)
  if(NOT EXISTS ${KV_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found at ${KV_GTEST_SOURCE}; configure with -DKELVORA_BUILD_TESTS=OFF")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${KV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest_main
endif()
