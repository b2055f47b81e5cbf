# Installs the library into a scratch prefix, moves the prefix elsewhere (an
# installed tree must not depend on where it was built for), then builds and
# runs the README example twice against it: through find_package(Quillmar)
# and through pkg-config on a plain compiler command line.
#
# BINARY_DIR is the build to install. With LIBRARY_KIND (shared or static) a
# library-only build of that kind is configured in LIBRARY_BUILD_DIR first
# and installed instead.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(shared ${BUILT_SHARED})
if(LIBRARY_KIND)
  string(COMPARE EQUAL "${LIBRARY_KIND}" shared shared)
  run("library configure" ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${LIBRARY_BUILD_DIR}"
      -G "${GENERATOR}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DQUILLMAR_SHARED=${shared}"
      "-DQUILLMAR_SANITIZE=${SANITIZE}" -DQUILLMAR_BUILD_TESTS=OFF -DQUILLMAR_BUILD_BENCH=OFF
      -DQUILLMAR_BUILD_TOOLS=OFF -DQUILLMAR_BUILD_QT=OFF)
  run("library build" ${CMAKE_COMMAND} --build "${LIBRARY_BUILD_DIR}" --target quillmar)
  set(BINARY_DIR "${LIBRARY_BUILD_DIR}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
run("install" ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${WORK_DIR}/staged")
set(prefix "${WORK_DIR}/moved")
file(RENAME "${WORK_DIR}/staged" "${prefix}")
file(GLOB_RECURSE pc_file "${prefix}/*/quillmar.pc")
if(NOT pc_file)
  message(FATAL_ERROR "no quillmar.pc under ${prefix}")
endif()
get_filename_component(pc_dir "${pc_file}" DIRECTORY)

# find_package; CMake records where the library was found as the run path.
run("find_package configure" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/consumer"
    -B "${WORK_DIR}/build" -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_EXE_LINKER_FLAGS=${san_flags}")
run("find_package build" ${CMAKE_COMMAND} --build "${WORK_DIR}/build")

# pkg-config, as a Makefile would use it; a static install needs --static.
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
set(static_flag "")
if(NOT shared)
  set(static_flag --static)
endif()
run("pkg-config" pkg-config --cflags --libs ${static_flag} quillmar)
separate_arguments(pc_flags UNIX_COMMAND "${out}")
run("pkg-config libdir" pkg-config --variable=libdir quillmar)
string(STRIP "${out}" libdir)
file(REAL_PATH "${libdir}" libdir)
if(NOT libdir STREQUAL "${prefix}/lib" AND NOT libdir MATCHES "^${prefix}/lib/")
  message(FATAL_ERROR "quillmar.pc points at ${libdir}, not into the moved prefix ${prefix}")
endif()
run("pkg-config build" ${CXX} ${san_flags} "${SOURCE_DIR}/tests/consumer/main.cpp"
    -o "${WORK_DIR}/consumer-pc" ${pc_flags} "-Wl,-rpath,${libdir}")

foreach(program "${WORK_DIR}/build/consumer" "${WORK_DIR}/consumer-pc")
  # A shared library is bound by its major version; a static one is inside.
  run("readelf" readelf -d "${program}")
  if(shared AND NOT out MATCHES "NEEDED[^\n]*\\[libquillmar\\.so\\.[0-9]+\\]")
    message(FATAL_ERROR "${program} does not need libquillmar.so.<major>:\n${out}")
  elseif(NOT shared AND out MATCHES "libquillmar")
    message(FATAL_ERROR "${program} needs a shared libquillmar:\n${out}")
  endif()
  # No configuration and no dispatcher socket: nothing is started or reached.
  file(MAKE_DIRECTORY "${WORK_DIR}/etc")
  run("${program}" ${CMAKE_COMMAND} -E env "QUILLMAR_SYSCONFDIR=${WORK_DIR}/etc"
      "QUILLMAR_DISPATCHER_SOCKET=${WORK_DIR}/no-dispatcher.sock" "${program}")
  if(NOT out MATCHES "MsgText=from a consumer project")
    message(FATAL_ERROR "unexpected output of ${program}: ${out}")
  endif()
endforeach()
