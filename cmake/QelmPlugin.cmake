# The plug-in: one shared-code target (QELM) that every format wrapper, the tests and the
# benchmarks link, so all of them run exactly the code the bundles ship.

set (QELM_FORMATS VST3 LV2 Standalone)
if (APPLE)
    set (QELM_FORMATS AU VST3 Standalone)
endif()

juce_add_module ("${PROJECT_SOURCE_DIR}/modules/QN_Components")

juce_add_plugin (QELM
    PRODUCT_NAME "QELM"
    COMPANY_NAME "Quarnel"
    COMPANY_WEBSITE "https://quarnel.com"
    # No public address yet. JUCE writes the email into the LV2 maintainer entry as an IRI, where
    # an empty one would name the bundle's own dsp.ttl; a bare mailto: names no one.
    COMPANY_EMAIL "mailto:"
    BUNDLE_ID "com.quarnel.qelm"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Qrnl
    PLUGIN_CODE Qelm
    FORMATS ${QELM_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_EXPORT_PREFIX QELMAU
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx Spatial
    LV2URI "https://quarnel.com/plugins/qelm"
    DESCRIPTION "Stereo-image effect")

target_sources (QELM
    PRIVATE
        source/BassMonoButtonLook.cpp
        source/Correlometer.cpp
        source/LetterButtonLook.cpp
        source/MainSideSlidersLook.cpp
        source/NoiseAmountSlidersLook.cpp
        source/PluginEditor.cpp
        source/PluginProcessor.cpp
        source/ProcessorChain.cpp
        source/RotarySlidersLook.cpp
        source/SettingsPanel.cpp
        source/SideSettings.cpp
        source/StandaloneSettings.cpp
        source/TopBar.cpp
        source/Vectorscope.cpp
        source/dsp/BandSplitter.cpp
        source/WidthParam.cpp)

target_include_directories (QELM PUBLIC "${PROJECT_SOURCE_DIR}/source")

# Debian's JUCE includes its own LV2 URI header too late, so the URI is given here.
target_compile_definitions (QELM
    PUBLIC
        JucePlugin_LV2URI="https://quarnel.com/plugins/qelm"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        # Lets the tests run the message loop; the plug-in's own code opens no modal loop.
        JUCE_MODAL_LOOPS_PERMITTED=1)

target_link_libraries (QELM
    PRIVATE
        QELMBinaryData
        QN_Components
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

set_target_properties (QELM PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The standalone application is our own: the framework's, with its settings file checked before
# the framework reads it (source/StandaloneApp.cpp).
if (TARGET QELM_Standalone)
    target_sources (QELM_Standalone PRIVATE source/StandaloneApp.cpp)
    target_compile_definitions (QELM_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

# Everything that links the shared code (tests, benchmarks) compiles against the same
# headers and definitions as the plug-in itself.
add_library (QELMShared INTERFACE)
target_link_libraries (QELMShared INTERFACE QELM QELMBinaryData)
target_include_directories (QELMShared INTERFACE
    $<TARGET_PROPERTY:QELM,INCLUDE_DIRECTORIES>
    "${PROJECT_BINARY_DIR}/juce_binarydata_QELMBinaryData/JuceLibraryCode")
target_compile_definitions (QELMShared INTERFACE
    $<TARGET_PROPERTY:QELM,COMPILE_DEFINITIONS>)
