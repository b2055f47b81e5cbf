# Installs the built library into a scratch prefix, then configures, builds and
# runs a separate project that finds it through find_package(Quillmar).
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
# A sanitized library needs the sanitizer runtime in the consumer too.
set(link_flags "")
if(SANITIZE)
  string(REPLACE ";" "," san "${SANITIZE}")
  set(link_flags "-fsanitize=${san}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/consumer" -B "${WORK_DIR}/build"
                -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}"
                "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configure failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "build failed: ${rc}")
endif()
# No configuration and no dispatcher socket: nothing is started or reached.
file(MAKE_DIRECTORY "${WORK_DIR}/etc")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUILLMAR_SYSCONFDIR=${WORK_DIR}/etc"
                        "QUILLMAR_DISPATCHER_SOCKET=${WORK_DIR}/no-dispatcher.sock"
                        "${WORK_DIR}/build/consumer"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(rc)
  message(FATAL_ERROR "consumer failed: ${rc}")
endif()
if(NOT out MATCHES "MsgText=from a consumer project")
  message(FATAL_ERROR "unexpected consumer output: ${out}")
endif()
