#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

namespace
{
TEST (StoredColour, EveryColourReadsBackAsItself)
{
    // The menu's writes and the editor's reads are tested with their owners; here every alpha over
    // colours whose red has two, one or no digits, and a spread of others.
    std::vector<juce::uint32> colours;

    for (juce::uint32 alpha = 0; alpha < 256; ++alpha)
        for (const juce::uint32 rgb : { 0xffffffu, 0x1a2b3cu, 0x0a2b3cu, 0x00ab12u, 0x000001u, 0u })
            colours.push_back ((alpha << 24) | rgb);

    juce::Random random (7);

    for (int i = 0; i < 10000; ++i)
        colours.push_back ((juce::uint32) random.nextInt());

    for (const auto argb : colours)
    {
        const auto text = QN::storedColourText (juce::Colour (argb));
        ASSERT_EQ (QN::colourFromStoredText (text).getARGB(), argb) << text;
    }
}
} // namespace
