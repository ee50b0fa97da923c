# The kinds of target that the project is made of.

# velmora_sources(<variable> <folder>...): the C++ sources that lie directly in the folders.
function(velmora_sources variable)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE patterns)
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# velmora_add_library(<name> <folder>...): a versioned shared library of the sources in the folders.
function(velmora_add_library name)
    velmora_sources(sources ${ARGN})
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_include_directories(${name}
        PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
        PRIVATE ${PROJECT_SOURCE_DIR}/src)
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
