#pragma once

namespace QN
{

/** The look of a combo box and of the popup it opens: a rounded outline (or filled box) with an
    up-and-down arrows icon at its right end, text placed with proportional margins, and a framed
    popup of plain text items whose hovered item is drawn larger.

    Every size is a fraction of the box's own size. Drawing the box records its width and outline,
    which the popup reads afterwards, so each combo box needs its own instance.
*/
class SimpleDropdownLook : public juce::LookAndFeel_V4
{
public:
    enum Style
    {
        outlined = 0,
        filled = 1
    };

    SimpleDropdownLook (Style style, const juce::Justification& justification, bool showArrows);
    ~SimpleDropdownLook() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    /** Shortens `text` in place until it is at most maxWidth pixels wide in `font`: the text as it
        is, then ever fewer of its first characters followed by "...", and finally "..." alone, which
        ends the search whether or not it fits.
    */
    void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text) const;

    //==============================================================================
    juce::Path arrowsPath;
    int lastBoxWidth = 0;
    Style style;
    bool showArrows;
    float arrowWidthDivisor = 5.0f;
    float arrowHeightDivisor = 1.85f;
    float arrowAreaDivisor = 7.0f;
    float outlineDivisor = 8.0f;
    float cornerDivisor = 5.0f;
    float outlineThickness = 10.0f;
    int textIndent = 0;
    float textMarginDivisor = 10.0f;
    float textIndentDivisor = 10.0f;
    juce::PopupMenu::Options::PopupDirection popupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Justification justification;
    juce::Colour backgroundColour { 0xfff1f1f1 };
    juce::Colour foregroundColour { 0xff0d0c0d };
    juce::Font boxFont;
    juce::Font itemFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDropdownLook)
};

} // namespace QN
