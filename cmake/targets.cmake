# The kinds of target that the project is made of.

# velmora_sources(<variable> <folder>...): the C++ sources that lie directly in the folders.
function(velmora_sources variable)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE patterns)
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# velmora_find_libraries_from(<target> <install folder>): lets the target, installed in that folder, find our libraries
# wherever the installation is put.
function(velmora_find_libraries_from target folder)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX})
    file(RELATIVE_PATH path ${folder} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH $ORIGIN/${path})
endfunction()

# velmora_add_library(<name> [OWN_HEADERS] <folder>...): a versioned shared library of the sources in the folders. It is
# installed, with the pkg-config module <name> and the CMake target velmora::<name>. It exports only what is marked
# VELMORA_API. Its sources include the public headers and those of src/, as "net/url_parsing.h"; with OWN_HEADERS, the
# public headers and their own alone, so that a back-end reaches another's pieces only through its public headers.
#
# The sources are compiled once, into <name>_objects. Beside the shared library the tests get <name>_internal, a static
# library of the same objects that lets them reach what the shared one hides; a test program takes either every library
# static or every one shared, so that it holds each process-wide object once. Whatever the library's own folder links
# the shared library to, <name>_objects compiles with and <name>_internal links: the internal form of our libraries, the
# others as they are.
function(velmora_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 library OWN_HEADERS "" "")
    velmora_sources(sources ${library_UNPARSED_ARGUMENTS})
    add_library(${name}_objects OBJECT ${sources})
    target_compile_features(${name}_objects PUBLIC cxx_std_20)
    target_include_directories(${name}_objects PRIVATE ${PROJECT_SOURCE_DIR}/include)
    if(NOT library_OWN_HEADERS)
        target_include_directories(${name}_objects PRIVATE ${PROJECT_SOURCE_DIR}/src)
    endif()

    add_library(${name} SHARED)
    add_library(velmora::${name} ALIAS ${name})
    set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    target_link_libraries(${name} PRIVATE ${name}_objects)

    add_library(${name}_internal STATIC EXCLUDE_FROM_ALL)
    target_link_libraries(${name}_internal PUBLIC ${name}_objects)
    target_include_directories(${name}_internal PUBLIC ${PROJECT_SOURCE_DIR}/include)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL velmora_link_internal ${name})")

    velmora_find_libraries_from(${name} ${CMAKE_INSTALL_LIBDIR})
    install(TARGETS ${name} EXPORT velmora INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
endfunction()

# Gives <name>_objects and <name>_internal what the shared library <name> was linked to, once its folder has said so.
function(velmora_link_internal name)
    get_property(libraries GLOBAL PROPERTY VELMORA_LIBRARIES)
    get_target_property(dependencies ${name} LINK_LIBRARIES)
    list(REMOVE_ITEM dependencies ${name}_objects)
    foreach(dependency ${dependencies})
        if(dependency IN_LIST libraries)
            target_include_directories(${name}_objects PRIVATE
                $<TARGET_PROPERTY:${dependency},INTERFACE_INCLUDE_DIRECTORIES>)
            target_link_libraries(${name}_internal PUBLIC ${dependency}_internal)
        else()
            target_link_libraries(${name}_objects PUBLIC ${dependency})
        endif()
    endforeach()
    target_include_directories(${name}_objects PRIVATE $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
    target_include_directories(${name}_internal PUBLIC $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()

# velmora_publish_platform_headers(<library> <header>...): the headers of a platform library that hosts include, as in
# "toolkit/window.h".
function(velmora_publish_platform_headers library)
    set(root ${CMAKE_INSTALL_INCLUDEDIR}/velmora/platform)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    target_include_directories(${library}
        PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform> $<INSTALL_INTERFACE:${root}>)
    install(FILES ${ARGN} DESTINATION ${root}/${folder})
    list(TRANSFORM ARGN PREPEND ${folder}/ OUTPUT_VARIABLE headers)
    set_property(GLOBAL APPEND PROPERTY VELMORA_PLATFORM_HEADERS ${headers})
endfunction()

# velmora_add_plugin(<name> <output folder> <source>...): the plug-in libvxplugin_<name>.so, as the target
# vxplugin_<name>, and beside it the libtool archive by which the plug-in engine finds it.
function(velmora_add_plugin name folder)
    set(target vxplugin_${name})
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${folder})
    target_link_libraries(${target} PRIVATE velmora)
    file(GENERATE OUTPUT ${folder}/lib${target}.la CONTENT "dlname='$<TARGET_FILE_NAME:${target}>'\ninstalled=no\n")
endfunction()

# velmora_add_media(<file> <ffmpeg argument>...): a file in the current build folder that the ffmpeg program makes. Its
# path is appended to the caller's list media_files.
function(velmora_add_media file)
    find_program(FFMPEG ffmpeg REQUIRED)
    set(path ${CMAKE_CURRENT_BINARY_DIR}/${file})
    add_custom_command(OUTPUT ${path} COMMAND ${FFMPEG} -nostdin -v error -y ${ARGN} ${path}
        COMMENT "Making ${file}" VERBATIM)
    set(media_files ${media_files} ${path} PARENT_SCOPE)
endfunction()
