include(CMakePackageConfigHelpers)

install(TARGETS quillmar EXPORT QuillmarTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY library/include/quillmar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QuillmarTargets NAMESPACE Quillmar::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)

configure_package_config_file(cmake/QuillmarConfig.cmake.in
  "${PROJECT_BINARY_DIR}/QuillmarConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/QuillmarConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/QuillmarConfig.cmake"
              "${PROJECT_BINARY_DIR}/QuillmarConfigVersion.cmake"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmar)

configure_file(cmake/quillmar.pc.in "${PROJECT_BINARY_DIR}/quillmar.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/quillmar.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(QUILLMAR_BUILD_TOOLS)
  install(TARGETS QMDispatcher qmsend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
