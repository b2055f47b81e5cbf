# Installs the build with its Qt module into a scratch prefix and builds and
# runs a program through find_package(Quillmar COMPONENTS qt) against it.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
run("install" ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${WORK_DIR}/prefix")
run("configure" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/consumer/qt" -B "${WORK_DIR}/build"
    -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_EXE_LINKER_FLAGS=${san_flags}")
run("build" ${CMAKE_COMMAND} --build "${WORK_DIR}/build")
file(MAKE_DIRECTORY "${WORK_DIR}/etc")
run("run" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "QUILLMAR_SYSCONFDIR=${WORK_DIR}/etc"
    "QUILLMAR_DISPATCHER_SOCKET=${WORK_DIR}/no-dispatcher.sock" "${WORK_DIR}/build/consumer_qt")
if(NOT out MATCHES "png=[1-9][0-9]* QWidget clBtnFace\\(")
  message(FATAL_ERROR "unexpected output: ${out}")
endif()
