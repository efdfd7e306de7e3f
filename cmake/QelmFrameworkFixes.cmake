# Mends for faults of the installed JUCE that reach our users. Each one writes a corrected copy of
# a framework file into the build tree only when the installed file still holds the faulty text,
# so a fixed JUCE builds unchanged; nothing of the framework's is kept in this repository.
#
# Everything here is relative to this project's own folders, so that it also works when QELM is
# built as part of a larger project.

get_target_property (QELM_JUCE_MODULES_DIR juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set (QELM_FRAMEWORK_FIXES_DIR "${PROJECT_BINARY_DIR}/framework-fixes")

# Reads an installed framework file with plain line ends, so that the faulty texts below match
# however the file ends its lines; a change to the file configures the build again.
function (qelm_read_framework_file out installed)
    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")
    file (READ "${installed}" text)
    string (REPLACE "\r\n" "\n" text "${text}")
    set (${out} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the faulty text in the variable named text_var when it occurs there exactly once, and
# tells whether it did.
function (qelm_replace_fault text_var faulty corrected found_var)
    set (text "${${text_var}}")
    set (${found_var} FALSE PARENT_SCOPE)

    string (FIND "${text}" "${faulty}" first)
    string (FIND "${text}" "${faulty}" last REVERSE)

    if (first EQUAL -1 OR NOT first EQUAL last)
        return()
    endif()

    string (REPLACE "${faulty}" "${corrected}" text "${text}")
    set (${text_var} "${text}" PARENT_SCOPE)
    set (${found_var} TRUE PARENT_SCOPE)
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

#==================================================================================================
# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping, std::vector included, in
# every process call: an allocation on the render thread in every host. Binding a reference
# instead leaves the behaviour as it is. The wrapper includes the header with angle brackets, so a
# folder ahead of the installed modules on the VST3 target's include path replaces it there alone.
function (qelm_mend_vst3_channel_mapping_copy target)
    set (relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set (installed "${QELM_JUCE_MODULES_DIR}/${relative}")

    if (NOT TARGET ${target} OR NOT EXISTS "${installed}")
        return()
    endif()

    qelm_read_framework_file (text "${installed}")
    qelm_replace_fault (text
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];"
        found)

    if (NOT found)
        return()
    endif()

    set (folder "${QELM_FRAMEWORK_FIXES_DIR}/vst3")
    qelm_write_if_changed ("${folder}/${relative}" "${text}")

    target_include_directories (${target} BEFORE PRIVATE "${folder}")
    message (STATUS "QELM: the VST3 wrapper uses a copy of ${relative} without the per-block allocation")
endfunction()

qelm_mend_vst3_channel_mapping_copy (QELM_VST3)
