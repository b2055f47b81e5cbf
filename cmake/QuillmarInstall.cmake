include(CMakePackageConfigHelpers)

install(TARGETS quillmar EXPORT QuillmarTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY library/include/quillmar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QuillmarTargets NAMESPACE Quillmar::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)
# The Qt module is a component of its own, so that programs without Qt
# never need Qt to find the package.
if(TARGET quillmar_qt)
  install(TARGETS quillmar_qt EXPORT QuillmarQtTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY library/qt/include/quillmar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT QuillmarQtTargets NAMESPACE Quillmar::
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)
endif()

configure_package_config_file(cmake/QuillmarConfig.cmake.in
  "${PROJECT_BINARY_DIR}/QuillmarConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/QuillmarConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/QuillmarConfig.cmake"
              "${PROJECT_BINARY_DIR}/QuillmarConfigVersion.cmake"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)

# The .pc file finds its prefix from where it lies, so an installed tree can
# be moved or unpacked anywhere.
foreach(_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(QUILLMAR_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  else()
    set(QUILLMAR_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QUILLMAR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" _up "${_up}")
  set(QUILLMAR_PC_PREFIX "\${pcfiledir}/${_up}")
endif()
configure_file(cmake/quillmar.pc.in "${PROJECT_BINARY_DIR}/quillmar.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/quillmar.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(QUILLMAR_BUILD_TOOLS)
  # The programs find the library beside them in the installed tree.
  file(RELATIVE_PATH _lib_from_bin "/root/${CMAKE_INSTALL_BINDIR}" "/root/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(QMDispatcher qmsend PROPERTIES INSTALL_RPATH "$ORIGIN/${_lib_from_bin}")
  install(TARGETS QMDispatcher qmsend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
