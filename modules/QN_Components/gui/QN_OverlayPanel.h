#pragma once

namespace QN
{

/** A panel shown over a whole window: a translucent veil over everything beneath it and a centred
    rounded panel. A press on the veil outside the panel hides the overlay; owners show it again with
    setVisible (true) followed by setInterceptsMouseClicks (true, true).

    Subclasses set their colours and sizes before calling the base paint and resized, and cut their
    own layout out of contentArea.
*/
class OverlayPanel : public juce::Component
{
public:
    OverlayPanel (float widthDivisor, float heightDivisor);
    ~OverlayPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    juce::Rectangle<int> contentArea;
    juce::Rectangle<int> panelBounds;
    juce::Colour fillColour { 0xffffffff };
    juce::Colour outlineColour { 0xff000000 };
    float cornerSize = 0.0f;
    float outlineThickness = 0.0f;
    float widthDivisor;
    float heightDivisor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPanel)
};

} // namespace QN
