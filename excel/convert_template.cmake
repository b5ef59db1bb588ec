# Converts SOURCE (flat ODF spreadsheet) to the .xlt template OUTPUT with the
# office at SOFFICE, working in WORK, and trims its unformatted columns with
# the program TRIM. Run by ts_build_template.
file(READ ${SOURCE} text)
if(NOT text MATCHES "table:name=\"Template\"")
  message(FATAL_ERROR "${SOURCE} has no worksheet named \"Template\"")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)
get_filename_component(stem ${SOURCE} NAME_WE)
string(REPLACE "%" "%25" profile_url "${WORK}/profile")
string(REPLACE " " "%20" profile_url "${profile_url}")
# A freshly installed office can crash on its very first start while it lays
# out its shared configuration (several conversions start at once in a
# parallel build), so a crashed conversion is tried again from a clean folder.
foreach(attempt RANGE 1 3)
  file(REMOVE_RECURSE ${WORK}/profile ${WORK}/out)
  file(MAKE_DIRECTORY ${WORK}/out)
  execute_process(
    COMMAND ${SOFFICE} -env:UserInstallation=file://${profile_url} --headless --norestore
            --convert-to "xlt:MS Excel 97 Vorlage/Template" --outdir ${WORK}/out ${SOURCE}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 120)
  if(rc EQUAL 0 AND EXISTS ${WORK}/out/${stem}.xlt)
    break()
  endif()
endforeach()
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/out/${stem}.xlt)
  message(FATAL_ERROR "Converting ${SOURCE} failed (${rc}): ${out} ${err}")
endif()
execute_process(COMMAND ${TRIM} ${WORK}/out/${stem}.xlt RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Trimming the columns of ${SOURCE} failed (${rc}): ${err}")
endif()
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(RENAME ${WORK}/out/${stem}.xlt ${OUTPUT})
file(REMOVE_RECURSE ${WORK})
