# What a host's build needs of an installation: the headers, the CMake package and the pkg-config modules.

include(CMakePackageConfigHelpers)

install(DIRECTORY include/velmora TYPE INCLUDE)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/velmora)
install(EXPORT velmora NAMESPACE velmora:: FILE velmora-targets.cmake DESTINATION ${package_dir})
write_basic_package_version_file(velmora-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/velmora-config.cmake ${PROJECT_BINARY_DIR}/velmora-config-version.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH pkgconfig_to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
get_property(libraries GLOBAL PROPERTY VELMORA_LIBRARIES)
foreach(library ${libraries})
    get_target_property(requires ${library} INTERFACE_LINK_LIBRARIES)
    list(FILTER requires INCLUDE REGEX "^velmora")
    list(JOIN requires " " requires)
    configure_file(cmake/library.pc.in pkgconfig/${library}.pc @ONLY)
endforeach()
install(DIRECTORY ${PROJECT_BINARY_DIR}/pkgconfig TYPE LIB)
