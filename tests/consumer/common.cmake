# What both install checks share: a step that must succeed, and the
# sanitizer flags a consumer links with when the library has them.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(san_flags "")
if(SANITIZE)
  string(REPLACE ";" "," san "${SANITIZE}")
  set(san_flags "-fsanitize=${san}")
endif()
