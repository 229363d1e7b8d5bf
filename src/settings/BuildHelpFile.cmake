# Compiles the help pages into one layout's .chm with chmcmd and records its
# MD5 digest. Run with cmake -P; variables: SOURCE_DIR (the pages), STYLE (the
# layout's style sheet, installed as style.css), WORK (a scratch folder),
# OUTPUT (the .chm), DIGEST (the file that receives the digest), CHMCMD.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pics")
file(GLOB pages RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.htm")
file(GLOB pictures RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/pics/*")
list(SORT pages)
list(SORT pictures)
foreach(file IN LISTS pages pictures)
  configure_file("${SOURCE_DIR}/${file}" "${WORK}/${file}" COPYONLY)
endforeach()
configure_file("${SOURCE_DIR}/${STYLE}" "${WORK}/style.css" COPYONLY)

set(project "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=help.chm\nDefault topic=帮助首页.htm\n")
string(APPEND project "Language=0x804 Chinese (PRC)\nTitle=晴川超声工作站使用帮助\n\n[FILES]\n")
foreach(file IN LISTS pages pictures)
  string(APPEND project "${file}\n")
endforeach()
string(APPEND project "style.css\n")
file(WRITE "${WORK}/help.hhp" "${project}")

execute_process(COMMAND "${CHMCMD}" --no-html-scan help.hhp
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/help.chm")
  message(FATAL_ERROR "chmcmd failed (${rc}):\n${log}")
endif()
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(COPY_FILE "${WORK}/help.chm" "${OUTPUT}")
file(MD5 "${OUTPUT}" digest)
file(WRITE "${DIGEST}" "${digest}")
