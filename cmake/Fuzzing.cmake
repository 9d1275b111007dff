# libFuzzer harnesses (clang only). Every library is built with the fuzzer's
# coverage and with AddressSanitizer and UndefinedBehaviorSanitizer, so a
# harness sees any over-read or undefined step the parsers take on bytes from
# outside; every report ends the run. scripts/fuzz.sh builds and runs them.
option(KELVORA_FUZZ "Build the libFuzzer harnesses (needs clang)" OFF)
if(KELVORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz harnesses need clang: configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
