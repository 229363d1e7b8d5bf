# How the targets of this project are declared.
#
# Sources: every folder lists its files the same way, by globbing its own
# *.cpp and *.h (qcws_folder_sources), so a new file needs no CMake edit; the
# glob is checked again at every build (CONFIGURE_DEPENDS).
#
# Compile time: with QCWS_UNITY_BUILD a library's files are compiled as one
# translation unit (CMake's unity build), so Qt's headers are read once per
# library instead of once per file; without it, a library of several files
# compiles behind a precompiled header (QCWS_PRECOMPILED_HEADERS). A file
# whose file-local names clash with another's of its library in one unit is
# named in qcws_unity_apart.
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

# The library files (relative to src/) compiled on their own under
# QCWS_UNITY_BUILD: a file-local name that another file of the library gives
# to something else, or a using-directive that would reach the files after it.
set(qcws_unity_apart
    dicom/StoredObjectCheck.cpp
    quick/ComposersDigestive.cpp
    quick/QuickConclusion.cpp
    quick/QuickDescription.cpp
    records/ConditionSql.cpp
    records/DatabasePair.cpp
    records/ExamStatisticsReader.cpp
    records/RecordStore.cpp
    records/SchemaUpgrade.cpp
    records/ui/SpreadsheetExportPanel.cpp
    report/ReportTextWrapper.cpp)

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
            if(QCWS_UNITY_BUILD)
                set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
                foreach(source ${sources})
                    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${source})
                    if(name IN_LIST qcws_unity_apart)
                        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                    endif()
                endforeach()
            elseif(count GREATER 2)
                qcws_precompile(${target})
            endif()
        endif()
        # GCC leaves out this warning for the file it compiles, where a type
        # of an anonymous namespace is at home, and gives it for an included
        # one, a header's; in a unity build every file is an included one.
        if(type MATCHES "LIBRARY|EXECUTABLE")
            get_target_property(unity ${target} UNITY_BUILD)
            if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        qcws_apply_conventions(${sub})
    endforeach()
endfunction()
