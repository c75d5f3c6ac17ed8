# The fuzz targets, and the sources under src/ each one is built from.
# Read by the main build (CMakeLists.txt beside this file) and by the clang
# build of its own (project/CMakeLists.txt); relative paths are taken from
# this folder. A new target is one more velkan_fuzz_target() call below.
#
# velkan_fuzz_target(<name> SOURCES <files...> SEEDS <folder> CORPUS <folder> [DEFINES <names...>]
#                    [LIBRARIES <targets...>])
#   A libFuzzer program with AddressSanitizer and UBSan, built with the
#   preprocessor definitions given (if any) and linked with the libraries
#   given (if any), and the ctest test
#   <name>: five seconds over the seeds kept in the tree (only read) and the
#   corpus in the build folder, where new inputs go. A longer run, e.g.:
#   build/tests/fuzz/fuzz_decode -max_total_time=600 build/tests/fuzz/corpus tests/fuzz/seeds
#
# velkan_fuzz_mode says what this build does with each target:
#   target   - builds it here and tests it (the project's compiler is clang)
#   external - tests what the clang build of its own put in this build folder
#   project  - builds it only (that clang build itself)
#   skip     - no clang with libFuzzer: the test reports itself skipped

set(velkan_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})

function(velkan_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDS;CORPUS" "SOURCES;DEFINES;LIBRARIES" ${ARGN})
  if(NOT F_SOURCES OR NOT F_SEEDS OR NOT F_CORPUS OR F_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velkan_fuzz_target(${name}): SOURCES, SEEDS and CORPUS are needed")
  endif()

  if(velkan_fuzz_mode STREQUAL "skip")
    add_test(NAME ${name}
             COMMAND sh -c "echo 'SKIP: clang++ with its libFuzzer runtime (libclang-rt-dev) is not installed'; exit 77")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    return()
  endif()

  if(velkan_fuzz_mode STREQUAL "target" OR velkan_fuzz_mode STREQUAL "project")
    list(TRANSFORM F_SOURCES PREPEND ${velkan_fuzz_dir}/ REGEX "^[^/]")
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${velkan_src})
    target_link_libraries(${name} PRIVATE Qt6::Core ${F_LIBRARIES})
    target_compile_definitions(${name} PRIVATE ${F_DEFINES})
    # -O1: fast enough to find much in a few seconds, plain enough for the
    # sanitizers' reports to point at the right line.
    set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_compile_options(${name} PRIVATE -O1 -g ${sanitizers} -Wall -Wextra -Wpedantic
                                           $<$<BOOL:${VELKAN_WERROR}>:-Werror>)
    target_link_options(${name} PRIVATE ${sanitizers})
  endif()

  if(velkan_fuzz_mode STREQUAL "project")
    return()
  endif()
  if(velkan_fuzz_mode STREQUAL "target")
    set(fuzzer $<TARGET_FILE:${name}>)
  else()
    set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_CORPUS})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${fuzzer} -max_total_time=5 -timeout=10 -rss_limit_mb=2048 -max_len=65536
                   ${corpus} ${velkan_fuzz_dir}/${F_SEEDS})
endfunction()

# ---------------------------------------------------------------------------

velkan_fuzz_target(fuzz_decode SEEDS seeds CORPUS corpus
                   SOURCES fuzz_decode.cpp ${velkan_src}/document/TextEncoding.cpp ${velkan_src}/document/LegacyCodec.cpp
                           ${velkan_src}/document/Iso2022Jp.cpp ${velkan_src}/document/EncodingDetector.cpp
                           ${velkan_src}/editor/TextBreaks.cpp
                   LIBRARIES PkgConfig::UCHARDET)
velkan_fuzz_target(fuzz_journal SEEDS journal-seeds CORPUS journal-corpus
                   SOURCES fuzz_journal.cpp ${velkan_src}/journal/JournalFormat.cpp ${velkan_src}/journal/EditableText.cpp)
velkan_fuzz_target(fuzz_textstore SEEDS textstore-seeds CORPUS textstore-corpus
                   SOURCES fuzz_textstore.cpp ${velkan_src}/editor/TextStore.cpp
                   DEFINES VELKAN_TEXTSTORE_SMALL_NODES)
velkan_fuzz_target(fuzz_linecounts SEEDS linecounts-seeds CORPUS linecounts-corpus
                   SOURCES fuzz_linecounts.cpp ${velkan_src}/editor/LineCounts.cpp
                   DEFINES VELKAN_LINECOUNTS_SMALL_NODES)
