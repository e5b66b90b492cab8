# `cmake --install`: the platform library and the control module under lib/, the programs under
# bin/, the public headers under include/quillaret/, a pkg-config file and a CMake package.
# Installed binaries find the libraries by a run path relative to themselves.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILLARET_VERSION 1.0.0)
# Quillaret::platform, in the build tree as in the installed package.
set_target_properties(quillaret_platform PROPERTIES EXPORT_NAME platform)
add_library(Quillaret::platform ALIAS quillaret_platform)

install(TARGETS quillaret_platform EXPORT QuillaretTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/quillaret)
# The module is loaded at run time (by its registered path), never linked.
install(TARGETS quillaret LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS quillaret-host quillaret-word quillaret-script RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# quillaret/quillaret.h and quillaret.hpp are the hosts' headers; quillaret/platform/ holds the
# platform's own Win32, COM and class-library headers for hosts that want those names (the
# container, the desktop, the platform root).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/quillaret
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillaret
        FILES_MATCHING PATTERN "*.h")

set(QUILLARET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillaret)
install(EXPORT QuillaretTargets NAMESPACE Quillaret:: DESTINATION ${QUILLARET_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/QuillaretConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/QuillaretConfig.cmake
                              INSTALL_DESTINATION ${QUILLARET_CMAKE_DIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuillaretConfigVersion.cmake
                                 VERSION ${QUILLARET_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuillaretConfig.cmake
              ${CMAKE_BINARY_DIR}/QuillaretConfigVersion.cmake
        DESTINATION ${QUILLARET_CMAKE_DIR})

# The pc file names its folders relative to its own place, so that a relocated tree still works.
file(RELATIVE_PATH QUILLARET_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_SOURCE_DIR}/cmake/quillaret.pc.in ${CMAKE_BINARY_DIR}/quillaret.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quillaret.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
