# Embeds the "Days One" font that scripts/fetch-font put into third_party/fonts.

set (QELM_FONT_SOURCE "${PROJECT_SOURCE_DIR}/third_party/fonts/DaysOne_400Regular.ttf")

if (NOT EXISTS "${QELM_FONT_SOURCE}")
    message (FATAL_ERROR "The display font is missing: run scripts/fetch-font (or scripts/setup) first.")
endif()

juce_add_binary_data (QELMBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES "${QELM_FONT_SOURCE}")

set_target_properties (QELMBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
