#pragma once

namespace QN
{

/** The overlay in which the user edits the four colours of the custom theme. Every accepted edit
    stores all four colours in the preferences, under the keys its owner names, and then calls
    onCustomThemeChanged.
*/
class CustomThemeMenu : public OverlayPanel
{
public:
    using ColourSet = CustomThemeDetail::ColourSet;
    using ColourEditor = CustomThemeDetail::ColourEditor;
    using ColourKeys = std::array<juce::String, 4>;

    CustomThemeMenu (float widthDivisor,
                     float heightDivisor,
                     float cornerDivisor,
                     float outlineDivisor,
                     PreferencesManager& preferences,
                     ColourKeys colourKeys,
                     std::function<void()> onCustomThemeChanged,
                     bool showDimmedRow);

    ~CustomThemeMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes all four custom colours as storedColourText and saves them, then calls
        onCustomThemeChanged.
    */
    void saveCustomColours();

    /** The rows' texts before the stored colours arrive; they match the default custom theme. */
    static const juce::String default_bg_string;
    static const juce::String default_text_string;
    static const juce::String default_dimmed_string;
    static const juce::String default_accent_string;

    //==============================================================================
    PreferencesManager& preferences;

    /** The preference keys of the four colours, in the order of a ColourSet: background, text,
        dimmed, accent. Whoever reads the colours back uses these names and colourFromStoredText.
    */
    ColourKeys colourKeys;
    std::function<void()> onCustomThemeChanged;

    float cornerDivisor;
    float outlineDivisor;
    float marginXDivisor = 1.0f;
    float marginYDivisor = 1.0f;
    float rowGapDivisor = 1.0f;
    bool showDimmedRow;

    ColourSet colours { juce::Colour (0xff000000), juce::Colour (0xffffffff),
                        juce::Colour (0xff474747), juce::Colour (0xff999999) };
    ColourSet customColours { juce::Colour (0xff000000), juce::Colour (0xffffffff),
                              juce::Colour (0xff474747), juce::Colour (0xff999999) };
    juce::Font font;

    ColourEditor backgroundColourEditor;
    ColourEditor textColourEditor;
    ColourEditor dimmedColourEditor;
    ColourEditor accentColourEditor;

    juce::Rectangle<int> layoutArea;
    std::array<juce::Rectangle<int>, 4> rowBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomThemeMenu)
};

} // namespace QN
