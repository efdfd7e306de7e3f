#pragma once

namespace QN
{

/** The maker's badge: the logo mark with an invisible link to the maker's site over it, and below
    it the "Update" and "Bug Report" links separated by a short bar. The links open their pages in
    the system's browser; nothing here touches the network itself.
*/
class QNLogo : public juce::Component
{
public:
    /** updateURL is the version-check page, opened exactly as given. */
    explicit QNLogo (const juce::String& updateURL);
    ~QNLogo() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    float bottomDivisor = 4.2f;
    float leftLinkDivisor = 2.55f;
    float separatorDivisor = 40.0f;
    float separatorInsetDivisor = 8.0f;
    float logoMarginXDivisor = 18.0f;
    float logoMarginYDivisor = 4.5f;
    float linkFontDivisor = 1.05f;

    juce::Rectangle<int> logoArea;
    juce::Rectangle<int> leftLinkBounds;
    juce::Rectangle<int> rightLinkBounds;
    juce::Rectangle<float> logoBounds;
    juce::Rectangle<float> separatorBounds;

    juce::Colour textColour { 0xfff1f1f1 };
    juce::Colour logoColour { 0xffe3a74d };

    juce::HyperlinkButton updateLink;
    juce::HyperlinkButton bugReportLink;
    juce::HyperlinkButton websiteLink;

    bool showDebugBounds = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNLogo)
};

} // namespace QN
