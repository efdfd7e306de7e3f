#pragma once

namespace QN
{

/** The pieces of the custom-theme menu. They live here so that the colour row can have a file of
    its own; the menu publishes them under its own name (CustomThemeMenu::ColourSet and
    CustomThemeMenu::ColourEditor), which is how the rest of the program refers to them.
*/
namespace CustomThemeDetail
{

/** The four colours of a theme, in the order of the theme list and of the preference keys. */
struct ColourSet
{
    juce::Colour background;
    juce::Colour text;
    juce::Colour dimmed;
    juce::Colour accent;
};

//==============================================================================
/** One row of the custom-theme menu: the colour's name, its text as "#RRGGBB" that the user may
    edit with a single click, and a round swatch. Only six hexadecimal digits are accepted; any
    other committed text is put back to the last accepted one.
*/
class ColourEditor : public juce::Component
{
public:
    /** Gives the label's text editor a caret in a colour chosen by the menu. */
    class TextEditorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        TextEditorLookAndFeel() = default;
        ~TextEditorLookAndFeel() override = default;

        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

        juce::Colour caretColour { 0xff000000 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorLookAndFeel)
    };

    //==============================================================================
    ColourEditor (const juce::String& colourName,
                  const juce::String& defaultText,
                  ColourSet& colours,
                  juce::Font& font,
                  juce::Colour& colour,
                  std::function<void()> onColourChanged);

    ~ColourEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows an ARGB text such as "ff1a2b3c" as "#1A2B3C" and takes it as the last accepted
        text; the colour, the callback and the painting are left alone.
    */
    void setLabelValue (const juce::String& value);

    //==============================================================================
    juce::String colourName;
    juce::Label valueLabel;
    ColourSet& colours;
    juce::Font& font;
    juce::String lastValidText;
    juce::Colour& colour;
    std::function<void()> onColourChanged;

    float fontHeightDivisor = 1.2f;
    float swatchOutlineThickness = 0.0f;

    juce::Rectangle<float> labelArea;
    juce::Rectangle<float> nameArea;
    juce::Rectangle<float> swatchArea;
    juce::Rectangle<int> labelBounds;

    TextEditorLookAndFeel textEditorLook;

private:
    void validateLabelText();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourEditor)
};

} // namespace CustomThemeDetail
} // namespace QN
