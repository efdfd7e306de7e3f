#pragma once

namespace QN
{

/** A button drawn as one vector icon, filled in a colour chosen by the button's state, alone, on a
    rounded box or with an outline stroke. Toggle buttons show their toggle state; text buttons show
    whether they are held down. Owners assign `icon` once and may rewrite the colours before every
    paint.
*/
class SimplePathButtonLook : public juce::LookAndFeel_V4
{
public:
    enum Style
    {
        iconOnly = 0,
        boxed = 1,
        outlinedIcon = 2
    };

    SimplePathButtonLook();
    ~SimplePathButtonLook() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Draws the icon for the given state into the area; `scale` applies only while `state` is true. */
    void drawButton (juce::Graphics& g, juce::Rectangle<float> area, bool state, float scale);

    //==============================================================================
    /** The button face. Every draw refits it in place, so it keeps the size it was last drawn at. */
    juce::Path icon;
    std::array<juce::Colour, 2> iconColour { juce::Colour (0xfff1f1f1), juce::Colour (0xff292929) };
    juce::Colour outlineColour { 0xff292929 };
    std::array<juce::Colour, 2> backgroundColour { juce::Colour (0xffbebebe), juce::Colour (0xfff24f4f) };
    float pressedScale = 1.0f;
    float iconScale = 1.0f;
    float outlineDivisor = 8.0f;
    float cornerDivisor = 5.0f;
    float iconStrokeDivisor = 5.0f;
    Style style = iconOnly;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePathButtonLook)
};

} // namespace QN
