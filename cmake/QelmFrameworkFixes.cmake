# Mends for faults of the installed JUCE that reach our users. Each one writes a corrected copy of
# a framework header into the build tree only when the installed header still holds the fault, so
# a fixed JUCE builds unchanged; nothing of the framework's is kept in this repository.

get_target_property (QELM_JUCE_MODULES_DIR juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)

# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping, std::vector included, in
# every process call: an allocation on the render thread in every host. Binding a reference
# instead leaves the behaviour as it is. The wrapper includes the header with angle brackets, so a
# folder ahead of the installed modules on the VST3 target's include path replaces it there alone.
function (qelm_mend_vst3_channel_mapping_copy target)
    set (relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set (installed "${QELM_JUCE_MODULES_DIR}/${relative}")
    set (faulty "const auto mapping = map[busIndex];")

    if (NOT TARGET ${target} OR NOT EXISTS "${installed}")
        return()
    endif()

    # A change to the installed header configures the build again.
    set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")

    file (READ "${installed}" text)
    string (FIND "${text}" "${faulty}" position)

    if (position EQUAL -1)
        return()
    endif()

    string (REPLACE "${faulty}" "const auto& mapping = map[busIndex];" text "${text}")

    set (folder "${CMAKE_BINARY_DIR}/framework-fixes/vst3")
    set (written "${folder}/${relative}")

    # Rewritten only when it differs, so that configuring again rebuilds nothing.
    set (current "")
    if (EXISTS "${written}")
        file (READ "${written}" current)
    endif()
    if (NOT current STREQUAL text)
        file (WRITE "${written}" "${text}")
    endif()

    target_include_directories (${target} BEFORE PRIVATE "${folder}")
    message (STATUS "QELM: the VST3 wrapper uses a copy of ${relative} without the per-block allocation")
endfunction()

qelm_mend_vst3_channel_mapping_copy (QELM_VST3)
