# Mends for faults of the installed JUCE that reach our users. Each one writes a corrected copy of
# a framework file into the build tree only when the installed file still holds the faulty text,
# so a fixed JUCE builds unchanged; nothing of the framework's is kept in this repository.
#
# Configuring prints one line per mend applied. On the JUCE version whose faults these mends know,
# a faulty text that is not found means that the installed files differ from the ones the mends
# were written against, and configuring stops; on any other version it asks someone to check.
#
# Everything here is relative to this project's own folders, so that it also works when QELM is
# built as part of a larger project.

get_target_property (QELM_JUCE_MODULES_DIR juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set (QELM_FRAMEWORK_FIXES_DIR "${PROJECT_BINARY_DIR}/framework-fixes")
set (QELM_MENDED_JUCE_VERSION 7.0.5)

function (qelm_mend_not_applied problem)
    if (JUCE_VERSION VERSION_EQUAL QELM_MENDED_JUCE_VERSION)
        message (FATAL_ERROR "QELM: ${problem}. The faults of JUCE ${JUCE_VERSION} are known and must be "
                             "mended, so its installed files differ from the ones that the mends in "
                             "cmake/QelmFrameworkFixes*.cmake expect: compare them and correct the mend.")
    else()
        message (WARNING "QELM: ${problem}. The mends in cmake/QelmFrameworkFixes*.cmake were written for "
                         "JUCE ${QELM_MENDED_JUCE_VERSION}, this is JUCE ${JUCE_VERSION}: please check "
                         "whether it still has the fault, and correct or remove the mend.")
    endif()
endfunction()

# Reads an installed framework file with plain line ends, so that the mends' faulty texts match
# however the file ends its lines; a change to the file configures the build again.
function (qelm_read_framework_file out installed)
    set (${out} "" PARENT_SCOPE)

    if (NOT EXISTS "${installed}")
        qelm_mend_not_applied ("${installed} is not there to be mended")
        return()
    endif()

    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")
    file (READ "${installed}" text)
    string (REPLACE "\r\n" "\n" text "${text}")
    set (${out} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the faulty texts of one mend (after its description, pairs of a faulty text and its
# correction) in the variable named text_var when each occurs there exactly once, and then adds
# the description to the list named applied_var. A mend applies whole or not at all; one that
# cannot apply names the text it missed by its number within the mend and its first line.
function (qelm_mend_faults text_var applied_var file mend)
    set (text "${${text_var}}")
    math (EXPR last "${ARGC} - 1")

    foreach (index RANGE 4 ${last} 2)
        math (EXPR next "${index} + 1")
        math (EXPR number "(${index} - 2) / 2")
        set (faulty "${ARGV${index}}")

        string (FIND "${text}" "${faulty}" first)
        string (FIND "${text}" "${faulty}" final REVERSE)

        string (REGEX MATCH "[^\n]*[^ \n][^\n]*" first_line "${faulty}")
        string (STRIP "${first_line}" first_line)
        set (which "text ${number}, which begins \"${first_line}\", of the mend that ${mend}")

        if (first EQUAL -1)
            qelm_mend_not_applied ("${file} does not hold faulty ${which}")
            return()
        elseif (NOT first EQUAL final)
            qelm_mend_not_applied ("${file} holds faulty ${which} more than once")
            return()
        endif()

        string (REPLACE "${faulty}" "${ARGV${next}}" text "${text}")
    endforeach()

    set (${text_var} "${text}" PARENT_SCOPE)
    set (${applied_var} ${${applied_var}} "${mend}" PARENT_SCOPE)
endfunction()

function (qelm_report_mends subject applied)
    foreach (mend IN LISTS applied)
        message (STATUS "QELM: mended: ${subject} ${mend}")
    endforeach()
endfunction()

# Rewritten only when it differs, so that configuring again rebuilds nothing.
function (qelm_write_if_changed path text)
    set (current "")
    if (EXISTS "${path}")
        file (READ "${path}" current)
    endif()
    if (NOT current STREQUAL text)
        file (WRITE "${path}" "${text}")
    endif()
endfunction()

# A copy compiled from elsewhere must still find the files that the original includes by a path
# relative to its own folder: those includes get the installed file's full path, except `keep`.
function (qelm_pin_relative_includes text_var folder keep)
    set (text "${${text_var}}")
    string (REGEX MATCHALL "#include \"[^\"]+\"" directives "${text}")
    list (REMOVE_DUPLICATES directives)

    foreach (directive IN LISTS directives)
        string (REGEX REPLACE "^#include \"([^\"]+)\"$" "\\1" included "${directive}")
        cmake_path (APPEND folder "${included}" OUTPUT_VARIABLE beside)
        cmake_path (NORMAL_PATH beside)

        if (NOT included STREQUAL keep AND EXISTS "${beside}")
            string (REPLACE "${directive}" "#include \"${beside}\"" text "${text}")
        endif()
    endforeach()

    set (${text_var} "${text}" PARENT_SCOPE)
endfunction()

# A framework source that a target compiles (one of a JUCE module's interface sources) includes
# the file to mend by a path relative to itself. The mended file therefore goes beside a copy of
# that source which only the target compiles, its other relative includes pinned to the installed
# files, and the installed source is kept out of the targets in the target's folder.
function (qelm_compile_mended_include target library source_name included text_var subject applied)
    set (mended "${${text_var}}")

    get_target_property (interface_sources ${library} INTERFACE_SOURCES)
    list (FILTER interface_sources INCLUDE REGEX "/${source_name}$")
    list (LENGTH interface_sources found)

    if (NOT found EQUAL 1)
        qelm_mend_not_applied ("JUCE's ${library} target does not compile ${source_name}, so ${included} cannot be mended")
        return()
    endif()

    qelm_read_framework_file (source "${interface_sources}")
    string (FIND "${source}" "#include \"${included}\"" position)

    if (position EQUAL -1)
        qelm_mend_not_applied ("${source_name} does not include ${included}, so it cannot be mended")
        return()
    endif()

    get_filename_component (source_folder "${interface_sources}" DIRECTORY)
    get_filename_component (included_folder "${source_folder}/${included}" DIRECTORY)
    qelm_pin_relative_includes (mended "${included_folder}" "")
    qelm_pin_relative_includes (source "${source_folder}" "${included}")

    set (folder "${QELM_FRAMEWORK_FIXES_DIR}/${target}")
    qelm_write_if_changed ("${folder}/${included}" "${mended}")
    qelm_write_if_changed ("${folder}/${source_name}" "${source}")

    set_source_files_properties ("${interface_sources}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${folder}/${source_name}")
    qelm_report_mends ("${subject}" "${applied}")
endfunction()

# Every format target gets every one of JUCE's plug-in entry files through its interface target
# juce_audio_plugin_client_<format>, and compiles the other formats' files to nothing, so keeping
# an installed entry file out of the plug-in's folder leaves the other formats as they were.
function (qelm_use_mended_wrapper target format wrapper text_var applied)
    qelm_compile_mended_include (${target} juce_audio_plugin_client_${format} "juce_audio_plugin_client_${format}.cpp"
                                 "${wrapper}" ${text_var} "the ${format} wrapper" "${applied}")
endfunction()

#==================================================================================================
include ("${CMAKE_CURRENT_LIST_DIR}/QelmFrameworkFixesVst3.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/QelmFrameworkFixesLv2.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/QelmFrameworkFixesCore.cmake")

qelm_mend_vst3_common (QELM_VST3)
qelm_mend_vst3_wrapper (QELM_VST3)
qelm_mend_lv2_client (QELM_LV2)
qelm_mend_core_home (QELM)
