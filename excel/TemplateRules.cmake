# ts_build_template(SOURCE form.fods OUTPUT Name.xlt [DESTINATION rel] [TARGET name])
#
# Builds a spreadsheet template (.xlt, the application's 97-2003 template
# format) from a flat ODF spreadsheet kept in the repository as readable,
# diffable text. The office converts it at build time, each conversion with a
# user installation of its own (a conversion silently does nothing while
# another office uses the same one). The result lands in
# ${TS_STAGE_DIR}/<DESTINATION>/<OUTPUT> (DESTINATION defaults to "Scripts").
# The source must have a worksheet named "Template". The columns right of
# the form, which the office writes with a format of their own, are trimmed
# (excel/src/template_columns.h).
# The rule may be called from any folder: the converter is found beside this
# file, not through a variable of the including folder's scope.

function(ts_build_template)
  cmake_parse_arguments(T "" "SOURCE;OUTPUT;DESTINATION;TARGET" "" ${ARGN})
  set(converter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/convert_template.cmake)
  if(NOT T_SOURCE OR NOT T_OUTPUT)
    message(FATAL_ERROR "ts_build_template needs SOURCE and OUTPUT")
  endif()
  if(NOT T_DESTINATION)
    set(T_DESTINATION Scripts)
  endif()
  get_filename_component(source ${T_SOURCE} ABSOLUTE)
  if(NOT T_TARGET)
    string(MAKE_C_IDENTIFIER "template_${T_DESTINATION}_${T_OUTPUT}" T_TARGET)
  endif()
  set(output ${TS_STAGE_DIR}/${T_DESTINATION}/${T_OUTPUT})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${T_TARGET}.work
            -DSOFFICE=${TS_OFFICE_PROGRAM_DIR}/soffice
            -DTRIM=$<TARGET_FILE:trim-template-columns>
            -P ${converter}
    DEPENDS ${source} ${converter} trim-template-columns
    COMMENT "Building template ${T_DESTINATION}/${T_OUTPUT}")
  add_custom_target(${T_TARGET} ALL DEPENDS ${output})
endfunction()
