# Shared build rules: warnings, sanitizers, tests and fuzz targets.

add_compile_options(-Wall -Wextra)
if(TS_WERROR)
  add_compile_options(-Werror)
endif()

if(TS_SANITIZE)
  set(TS_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TS_SANITIZER_FLAGS})
  add_link_options(${TS_SANITIZER_FLAGS})
endif()

# ts_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS label] [TIMEOUT s])
# One GoogleTest executable; each test case becomes a CTest test.
function(ts_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Each property gets a single value: an empty or list value would shift
  # the PROPERTIES pairs in the discovery script.
  set(props TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "TS_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "TS_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
  if(T_LABELS)
    list(LENGTH T_LABELS nlabels)
    if(nlabels GREATER 1)
      message(FATAL_ERROR "ts_add_test(${name}): give a single label")
    endif()
    list(APPEND props LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# ts_add_fuzz(NAME SOURCES a.cpp LIBS lib [RUNS n] [CORPUS dir])
# A target that defines LLVMFuzzerTestOneInput. Under clang with sanitizers it
# is a libFuzzer binary; otherwise it links a bounded random-input driver. Both
# run in CTest for a fixed number of inputs (RUNS, a short budget). The long
# run is a build target of its own, never part of CTest:
#   cmake --build build/sanitize --target fuzz-long          (every target)
#   cmake --build build/sanitize --target fuzz-long-NAME     (one)
# with TS_FUZZ_LONG_RUNS inputs each (default one million).
set(TS_FUZZ_LONG_RUNS 1000000 CACHE STRING "Inputs of each long fuzz run")
if(NOT TARGET fuzz-long)
  add_custom_target(fuzz-long)
endif()
function(ts_add_fuzz name)
  cmake_parse_arguments(F "" "RUNS;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_CORPUS)
    # libFuzzer adds the inputs it finds to its first corpus folder: give it a
    # copy in the build tree so the seeds in the source tree stay as checked in.
    set(corpus_copy ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(REMOVE_RECURSE ${corpus_copy})
    file(COPY ${F_CORPUS}/ DESTINATION ${corpus_copy})
    set(F_CORPUS ${corpus_copy})
  endif()
  if(TS_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # -close_fd_mask=3: the target's own output is dropped; crash reports stay.
    set(args -runs=${F_RUNS} -seed=1 -max_len=8192 -close_fd_mask=3)
    if(F_CORPUS)
      list(APPEND args ${F_CORPUS})
    endif()
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    set(args ${F_RUNS})
    if(F_CORPUS)
      list(APPEND args ${F_CORPUS})
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
  string(REPLACE "${F_RUNS}" "${TS_FUZZ_LONG_RUNS}" long_args "${args}")
  add_custom_target(fuzz-long-${name}
    COMMAND $<TARGET_FILE:${name}> ${long_args}
    DEPENDS ${name} USES_TERMINAL
    COMMENT "${name}: ${TS_FUZZ_LONG_RUNS} inputs")
  add_dependencies(fuzz-long fuzz-long-${name})
endfunction()

# ts_stage(FILES f1 f2 DESTINATION "rel/dir") copies data files into the
# staging tree at build time.
function(ts_stage)
  cmake_parse_arguments(S "" "DESTINATION" "FILES" ${ARGN})
  foreach(f ${S_FILES})
    get_filename_component(fname ${f} NAME)
    configure_file(${f} "${TS_STAGE_DIR}/${S_DESTINATION}/${fname}" COPYONLY)
  endforeach()
endfunction()

# ts_add_report_script(NAME PROGRAM Monthly SOURCES work.cpp MAIN main.cpp
#                      TEMPLATE Monthly.fods OPTIONS Monthly.dat)
# A report script: the library ts_NAME_work of its own routines (for its
# tests), the program "Scripts\<PROGRAM>.exe" (target NAME) staged beside its
# template "<PROGRAM>.xlt" built from TEMPLATE (target NAME_template) and its
# options file.
function(ts_add_report_script name)
  cmake_parse_arguments(R "" "PROGRAM;MAIN;TEMPLATE;OPTIONS" "SOURCES" ${ARGN})
  add_library(ts_${name}_work STATIC ${R_SOURCES})
  target_include_directories(ts_${name}_work PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(ts_${name}_work PUBLIC ts_script_common)

  add_executable(${name} ${R_MAIN})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME "${R_PROGRAM}.exe")
  target_link_libraries(${name} PRIVATE ts_${name}_work)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TS_STAGE_DIR}/Scripts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${TS_STAGE_DIR}/Scripts/
    COMMENT "Staging Scripts/${R_PROGRAM}.exe")

  ts_build_template(SOURCE ${R_TEMPLATE} OUTPUT ${R_PROGRAM}.xlt DESTINATION Scripts TARGET ${name}_template)
  ts_stage(FILES ${R_OPTIONS} DESTINATION Scripts)

  ts_install_module(${name} SUBFOLDER Scripts)
  ts_install_data(FILES ${TS_STAGE_DIR}/Scripts/${R_PROGRAM}.xlt ${R_OPTIONS} SUBFOLDER Scripts)
endfunction()

# ts_add_script_office_test(NAME PROGRAM Monthly OPTIONS Monthly.dat
#                           [INCLUDES dir...] [DEPENDS target...])
# A report script's tests against the office (NAME_office_test.cpp, label
# office): they run the staged program and read back what it saved. They get
# <NAME>_PROGRAM_PATH, <NAME>_TEMPLATE_PATH (the staged template) and
# <NAME>_OPTIONS_PATH (the shipped options file), NAME in upper case.
function(ts_add_script_office_test name)
  cmake_parse_arguments(T "" "PROGRAM;OPTIONS" "INCLUDES;DEPENDS" ${ARGN})
  string(TOUPPER ${name} upper)
  ts_add_test(${name}_office_tests
    SOURCES ${name}_office_test.cpp
    LIBS ts_${name}_work ts_platform_testing
    LABELS office
    TIMEOUT 900)
  target_include_directories(${name}_office_tests PRIVATE ${PROJECT_SOURCE_DIR}/scripts/common/tests ${T_INCLUDES})
  add_dependencies(${name}_office_tests ${name} ${name}_template ${T_DEPENDS})
  target_compile_definitions(${name}_office_tests PRIVATE
    ${upper}_PROGRAM_PATH="$<TARGET_FILE:${name}>"
    ${upper}_TEMPLATE_PATH="${TS_STAGE_DIR}/Scripts/${T_PROGRAM}.xlt"
    ${upper}_OPTIONS_PATH="${CMAKE_CURRENT_SOURCE_DIR}/../${T_OPTIONS}")
endfunction()
