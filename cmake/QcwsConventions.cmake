# How the targets of this project are declared.
#
# Sources: every folder lists its files the same way, by globbing its own
# *.cpp and *.h (qcws_folder_sources), so a new file needs no CMake edit; the
# glob is checked again at every build (CONFIGURE_DEPENDS).
#
# Warnings: qcws_warnings carries the compiler's warning options. It is not
# linked by hand: qcws_apply_conventions() walks every folder once all are
# read and gives it to each library and program of ours, so a target added
# anywhere (a new subsystem's folder, a test, a benchmark) is checked too.

add_library(qcws_warnings INTERFACE)
if(QCWS_WARNINGS)
    target_compile_options(qcws_warnings INTERFACE
        $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wshadow>
        # The layout and control tables name only the fields a row sets; the
        # others keep the defaults their structs give them.
        $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-missing-field-initializers>
        $<$<AND:$<BOOL:${QCWS_WERROR}>,$<COMPILE_LANGUAGE:C,CXX>>:-Werror>)
endif()

# qcws_folder_sources(<var> <folder>): the .cpp and .h files of <folder>
# (relative to the current source folder), not of its sub-folders.
function(qcws_folder_sources var folder)
    get_filename_component(dir ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(SORT found)
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# qcws_precompile(<target>): the target's C++ files compiled behind the
# common precompiled header (cmake/QcwsPrecompiled.h). Most of a file's
# compile time is reading Qt's headers; a library reads them once.
function(qcws_precompile target)
    if(QCWS_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE
            "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/QcwsPrecompiled.h>")
    endif()
endfunction()

function(qcws_apply_conventions dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"
           OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
            target_link_libraries(${target} PRIVATE qcws_warnings)
        endif()
        # A library of several files; a program of one file gains nothing.
        if(type STREQUAL "STATIC_LIBRARY")
            get_target_property(sources ${target} SOURCES)
            list(FILTER sources INCLUDE REGEX "[.]cpp$")
            list(LENGTH sources count)
            if(count GREATER 2)
                qcws_precompile(${target})
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        qcws_apply_conventions(${sub})
    endforeach()
endfunction()
