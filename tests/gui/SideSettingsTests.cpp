/*
 * Tests the settings panel for the mid or the side channel: its layout at two editor sizes and at
 * tiny sizes, how its sliders, labels and toggles follow processor parameters, how a noise bypass
 * dims and disables the amount bar, and how hovering or dragging swaps label texts for value
 * texts. The fixture builds a panel on each call to build over one processor, scope and line-width
 * setting shared for the whole test. Parameter values therefore carry across builds within a test,
 * so tests that set a bypass clear it again. The later tests send real pointer events through a
 * focused window.
 */
#include "PanelTestSupport.h"
#include "SideSettings.h"

using namespace meter_test;
using namespace panel_test;
using QelmTests::FocusedWindow;
using Type = SideSettings::Type;

namespace
{
// Builds on MeterFixture, whose processor, lineWidths, render and theme colours are used
// throughout.
class SideSettingsTest : public MeterFixture
{
protected:
    // A stroke of 4 matches the 400 × 400 editor, whose panel size is build's default.
    SideSettingsTest() { lineWidths.set (4.0f); }

    // Each call replaces the previous panel and destroys it, so a reference returned by an earlier
    // call must not be used after the next call.
    SideSettings& build (Type type, int width = 147, int height = 297)
    {
        panel = std::make_unique<SideSettings> (processor, type, scope, lineWidths);
        // The areas the tests read are laid out from these bounds, and setting new bounds lays
        // them out again.
        panel->setBounds (0, 0, width, height);
        // Shown so that getComponentAt and the window-driven clicks can reach it.
        panel->setVisible (true);
        return *panel;
    }

    // Dereferences the lookup directly, so every id passed must name a parameter in the
    // processor's tree.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    // Takes a normalised 0 to 1 value and notifies listeners, which is how the panel learns of
    // host-side changes.
    void setParameter (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }

    // Gives the parameter's own display text for its current value, capped at 128 characters; this
    // is what the panel is expected to show while a control is hovered.
    juce::String valueText (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.getText (p.getValue(), 128);
    }

    static RotarySlidersLook& knobLook (juce::Slider& knob)
    {
        // A reference dynamic_cast throws std::bad_cast if the knob's look is not a
        // RotarySlidersLook, so a wrong look fails the test with an exception.
        return dynamic_cast<RotarySlidersLook&> (knob.getLookAndFeel());
    }

    // Declared before panel, so it is constructed first and destroyed after the panel that holds a
    // reference to it.
    Vectorscope scope { processor, lineWidths };
    std::unique_ptr<SideSettings> panel;
};

/** Whether the component takes clicks for itself and for its children. */
std::pair<bool, bool> mouseRule (juce::Component& component)
{
    // getInterceptsMouseClicks writes its two flags through references; both start false.
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return { self, children };
}

// The two flag pairs the tests compare against: all clicks taken, or none.
const std::pair<bool, bool> takesClicks { true, true }, ignoresClicks { false, false };

// Expected rectangles for one panel type and size; knobs is the row holding the release, low-cut
// and high-cut knobs, compared with getLayoutBounds.
struct Layout
{
    Type type;
    int width, height;
    float lineWidth;
    juce::Rectangle<int> title, mainSlider, noiseLabel, noiseAmount, knobs, release, lowCut, highCut, bypass, autoGain;
};
} // namespace

//==============================================================================
TEST_F (SideSettingsTest, LayoutCutsRowsAndColumnsFromThePanel)
{
    // The panels of a 400 × 400 editor (stroke 4) and of a 201 × 201 one (stroke 2.01).
    const Layout layouts[] = {
        { Type::mid, 147, 297, 4.0f, { 0, 0, 147, 18 }, { 0, 19, 98, 184 }, { 0, 204, 147, 18 }, { 0, 223, 98, 16 },
          { 0, 240, 147, 57 }, { 0, 240, 49, 57 }, { 49, 240, 49, 57 }, { 98, 240, 49, 57 }, { 0, 204, 74, 18 }, { 58, 21, 24, 24 } },
        { Type::side, 147, 297, 4.0f, { 0, 0, 147, 18 }, { 49, 19, 98, 184 }, { 0, 204, 147, 18 }, { 49, 223, 98, 16 },
          { 0, 240, 147, 57 }, { 0, 240, 49, 57 }, { 49, 240, 49, 57 }, { 98, 240, 49, 57 }, { 73, 204, 74, 18 }, { 107, 21, 24, 24 } },
        { Type::mid, 74, 150, 2.01f, { 0, 0, 74, 9 }, { 0, 9, 50, 94 }, { 0, 103, 74, 9 }, { 0, 112, 50, 9 },
          { 0, 121, 74, 29 }, { 0, 121, 24, 29 }, { 24, 121, 25, 29 }, { 49, 121, 25, 29 }, { 0, 103, 37, 9 }, { 30, 10, 12, 12 } },
    };

    // Worked numbers for the 297-high panels: the title row is 297 / 16 = 18 high and the main
    // slider is 184 high from y 19. Below it the noise label row is 18 high from 204, the amount
    // bar 16 from 223, and the knobs 57 from 240, ending at 297. The main slider takes 98 of 147
    // in width, at the left for mid and the right for side, and the bypass covers the matching
    // half of the label row.
    for (const auto& l : layouts)
    {
        // Set before building so the panel lays itself out with this stroke.
        lineWidths.set (l.lineWidth);
        auto& p = build (l.type, l.width, l.height);
        // Tags each failure with the panel type and width.
        const auto name = juce::String (l.type == Type::mid ? "mid " : "side ") + juce::String (l.width);

        // These checks compare the computed areas with the table; the next group checks that each
        // child was actually given its area.
        EXPECT_EQ (p.getTitleArea(), l.title) << name;
        EXPECT_EQ (p.getMainSliderArea(), l.mainSlider) << name;
        EXPECT_EQ (p.getNoiseLabelArea(), l.noiseLabel) << name;
        EXPECT_EQ (p.getNoiseAmountArea(), l.noiseAmount) << name;
        EXPECT_EQ (p.getLayoutBounds(), l.knobs) << name;
        EXPECT_EQ (p.getReleaseArea(), l.release) << name;
        EXPECT_EQ (p.getLowCutArea(), l.lowCut) << name;
        EXPECT_EQ (p.getHighCutArea(), l.highCut) << name;
        EXPECT_EQ (p.getBypassButtonArea(), l.bypass) << name;
        EXPECT_EQ (p.getAutoGainButtonArea(), l.autoGain) << name;

        EXPECT_EQ (p.getTitleLabel().getBounds(), l.title) << name;
        EXPECT_EQ (p.getMainSlider().getBounds(), l.mainSlider) << name;
        EXPECT_EQ (p.getNoiseLabel().getBounds(), l.noiseLabel) << name;
        EXPECT_EQ (p.getNoiseAmountSlider().getBounds(), l.noiseAmount) << name;
        EXPECT_EQ (p.getNoiseReleaseSlider().getBounds(), l.release) << name;
        EXPECT_EQ (p.getNoiseLowCutSlider().getBounds(), l.lowCut) << name;
        EXPECT_EQ (p.getNoiseHighCutSlider().getBounds(), l.highCut) << name;
        EXPECT_EQ (p.getBypassButton().getBounds(), l.bypass) << name;
        EXPECT_EQ (p.getAutoGainButton().getBounds(), l.autoGain) << name;

        // The label font is the row height over 1.1: 18 / 1.1 ≈ 16.36 for the large panels and 9 /
        // 1.1 ≈ 8.18 for the small one.
        const auto fontHeight = (float) l.title.getHeight() / 1.1f;
        EXPECT_FLOAT_EQ (p.getTitleLabel().getFont().getHeight(), fontHeight) << name;
        EXPECT_FLOAT_EQ (p.getNoiseLabel().getFont().getHeight(), fontHeight) << name;
    }
}

// Sweeps tiny and zero sizes to check that no area gets a negative size or reaches below the
// panel.
TEST_F (SideSettingsTest, SmallPanelsGetEmptyRowsNeverNegativeOnes)
{
    for (const auto type : { Type::mid, Type::side })
    {
        // One panel per type is reused and only resized inside the loops.
        auto& p = build (type);

        for (const auto width : { 0, 1, 2, 5, 147 })
            for (int height = 0; height <= 60; ++height)
            {
                // Resizing lays the areas out again before they are read.
                p.setBounds (0, 0, width, height);
                const auto name = juce::String (width) + " x " + juce::String (height);

                // The auto-gain area is left out here and checked separately below.
                for (const auto area : { p.getTitleArea(), p.getMainSliderArea(), p.getNoiseLabelArea(), p.getNoiseAmountArea(),
                                         p.getLayoutBounds(), p.getReleaseArea(), p.getLowCutArea(), p.getHighCutArea(),
                                         p.getBypassButtonArea() })
                {
                    EXPECT_GE (area.getWidth(), 0) << name;
                    EXPECT_GE (area.getHeight(), 0) << name;
                    // An area may be empty, but it must not extend past the panel's bottom edge.
                    EXPECT_LE (area.getBottom(), height) << name;
                }

                // The letter box is moved down by half a stroke, so only its size is bounded.
                EXPECT_GE (p.getAutoGainButtonArea().getWidth(), 0) << name;
                EXPECT_GE (p.getAutoGainButtonArea().getHeight(), 0) << name;
                // The letter box must fit within the main slider's height, even when that height
                // is zero.
                EXPECT_LE (p.getAutoGainButtonArea().getHeight(), p.getMainSliderArea().getHeight()) << name;

                // The two label rows share the height h / 16; the rows fill the panel exactly.
                EXPECT_EQ (p.getTitleArea().getHeight(), height / 16) << name;
                // Integer division, so heights below 16 give rows of height 0; for example a
                // height of 40 gives rows of 2.
                EXPECT_EQ (p.getNoiseLabelArea().getHeight(), height / 16) << name;
                // The knob row ends exactly at the panel's bottom, so rounding leaves no unused
                // strip.
                EXPECT_EQ (p.getLayoutBounds().getBottom(), height) << name;
            }
    }
}

TEST_F (SideSettingsTest, ControlsFollowTheirChannelsParameters)
{
    struct Case
    {
        Type type;
        juce::String main, channel;
    };

    // The mid panel drives the width parameter and the side panel the stereoize parameter; the
    // noise parameters follow the pattern "noise" + channel + suffix.
    for (const auto& c : { Case { Type::mid, "width", "Mid" }, Case { Type::side, "stereoize", "Side" } })
    {
        auto& p = build (c.type);

        // Component IDs equal the parameter IDs, which the slider looks use to tell the channels
        // apart.
        EXPECT_EQ (p.getMainSlider().getComponentID(), c.main);
        EXPECT_EQ (p.getNoiseAmountSlider().getComponentID(), "noise" + c.channel + "Amt");
        EXPECT_EQ (p.getTitleLabel().getText(), c.type == Type::mid ? "Width" : "Stereoize");
        EXPECT_EQ (p.getNoiseLabel().getText(), "Noise " + c.channel);

        // Mid labels align left and side labels align right.
        const auto justification = c.type == Type::mid ? juce::Justification::left : juce::Justification::right;

        for (auto* label : { &p.getTitleLabel(), &p.getNoiseLabel() })
        {
            EXPECT_EQ (label->getJustificationType().getFlags(), justification);
            // A zero border lets the text use the whole label row.
            EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (0));
        }

        const std::pair<juce::Slider*, juce::String> sliders[] = {
            { &p.getMainSlider(), c.main },
            { &p.getNoiseAmountSlider(), "noise" + c.channel + "Amt" },
            { &p.getNoiseReleaseSlider(), "noise" + c.channel + "Rls" },
            { &p.getNoiseLowCutSlider(), "noise" + c.channel + "LowCut" },
            { &p.getNoiseHighCutSlider(), "noise" + c.channel + "HighCut" },
        };

        for (const auto& [slider, id] : sliders)
        {
            // Host to slider: the slider is expected to hold the normalised value itself, so these
            // sliders work in the 0 to 1 range.
            setParameter (id, 0.25f);
            EXPECT_NEAR (slider->getValue(), 0.25, 1.0e-6) << id;

            // sendNotificationSync pushes the change to the parameter before the next line reads
            // it.
            slider->setValue (0.75, juce::sendNotificationSync);
            EXPECT_NEAR (parameter (id).getValue(), 0.75f, 1.0e-6f) << id;
        }

        // The bypass button follows its channel's parameter in both directions.
        setParameter ("bypassNoise" + c.channel, 1.0f);
        EXPECT_TRUE (p.getBypassButton().getToggleState());
        setParameter ("bypassNoise" + c.channel, 0.0f);
        EXPECT_FALSE (p.getBypassButton().getToggleState());
    }
}

TEST_F (SideSettingsTest, OnlyTheMidPanelCarriesTheAutoGainToggle)
{
    auto& mid = build (Type::mid);
    auto& midToggle = mid.getAutoGainButton();

    // Only the mid panel makes the auto-gain button a child.
    EXPECT_EQ (midToggle.getParentComponent(), &mid);
    EXPECT_TRUE (midToggle.isVisible());
    // The ID "A" is the letter the LetterButtonLook draws.
    EXPECT_EQ (midToggle.getComponentID(), "A");
    EXPECT_NE (dynamic_cast<LetterButtonLook*> (&midToggle.getLookAndFeel()), nullptr);

    // It lies over the top of the main slider, so clicks there reach it first.
    EXPECT_EQ (mid.getComponentAt (mid.getAutoGainButtonArea().getCentre()), &midToggle);

    // widthAutoGain is the parameter this toggle follows.
    setParameter ("widthAutoGain", 1.0f);
    EXPECT_TRUE (midToggle.getToggleState());

    // This build destroys the mid panel, so midToggle and mid are not touched after this point.
    auto& side = build (Type::side);
    auto& sideToggle = side.getAutoGainButton();

    // The side panel still owns a button but never adds it as a child or shows it.
    EXPECT_EQ (sideToggle.getParentComponent(), nullptr);
    EXPECT_FALSE (sideToggle.getToggleState());
    // On the side panel the same spot falls through to the main slider.
    EXPECT_EQ (side.getComponentAt (side.getAutoGainButtonArea().getCentre()), &side.getMainSlider());

    // Going 0 then 1 makes sure a change is actually sent; the side toggle stays off because it is
    // not tied to the parameter.
    setParameter ("widthAutoGain", 0.0f);
    setParameter ("widthAutoGain", 1.0f);
    EXPECT_FALSE (sideToggle.getToggleState());
}

TEST_F (SideSettingsTest, PanelBuiltWhileBypassedStartsDimmedAndDeaf)
{
    for (const auto& [type, channel] : { std::pair { Type::mid, juce::String ("Mid") }, std::pair { Type::side, juce::String ("Side") } })
    {
        // Set before the panel exists, so the panel has to read the bypass state when it is built
        // rather than wait for a change.
        setParameter ("bypassNoise" + channel, 1.0f);
        auto& p = build (type);

        EXPECT_TRUE (p.getBypassButton().getToggleState()) << channel;
        // The amount bar ignores clicks from the start.
        EXPECT_EQ (mouseRule (p.getNoiseAmountSlider()), ignoresClicks) << channel;

        // Label colours are assigned during painting, so a render must come before they are read.
        render (p);
        // Only the noise label fades, to the theme's text colour at alpha 0x33; the title keeps
        // full opacity.
        EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId), text.withAlpha ((juce::uint8) 0x33)) << channel;
        EXPECT_EQ (p.getTitleLabel().findColour (juce::Label::textColourId), text) << channel;

        // Cleared so that the next iteration and the next test start unbypassed.
        setParameter ("bypassNoise" + channel, 0.0f);
    }
}

TEST_F (SideSettingsTest, HostBypassChangeSwitchesTheAmountBarAndTheLabel)
{
    auto& p = build (Type::side);
    auto& bar = p.getNoiseAmountSlider();

    render (p);
    // Unbypassed, the bar takes clicks and the label is drawn at full text colour.
    EXPECT_EQ (mouseRule (bar), takesClicks);
    EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId), text);

    // Another channel's bypass changes nothing here.
    setParameter ("bypassNoiseMid", 1.0f);
    render (p);
    EXPECT_EQ (mouseRule (bar), takesClicks);
    EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId), text);

    setParameter ("bypassNoiseSide", 1.0f);
    // The click rule changes as soon as the parameter changes, without a paint; the colour only
    // updates at the next render.
    EXPECT_EQ (mouseRule (bar), ignoresClicks);
    render (p);
    EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId).getAlpha(), 0x33);

    setParameter ("bypassNoiseSide", 0.0f);
    EXPECT_EQ (mouseRule (bar), takesClicks);
    render (p);
    EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId), text);
}

TEST_F (SideSettingsTest, LabelsFollowTheCurrentThemeAtEachPaint)
{
    auto& p = build (Type::mid);
    // The edit targets themes.back(), so this check relies on the fixture's current theme being
    // the last one. No change is announced; the next paint has to pick up the new colour by
    // itself.
    processor.themeManager.themes.back().text = juce::Colour (0xff123456);
    render (p);

    EXPECT_EQ (p.getTitleLabel().findColour (juce::Label::textColourId), juce::Colour (0xff123456));
    EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId), juce::Colour (0xff123456));
}

TEST_F (SideSettingsTest, CutTextsLoseTheirUnitsLastTwoLetters)
{
    // Each case removes the last two characters and then every space. For example, "1.5 kHz"
    // becomes "1.5 k" and then "1.5k", and "a b c d" becomes "a b c" and then "abc". Inputs of two
    // characters or fewer give an empty string.
    const std::pair<const char*, const char*> cases[] = {
        { "20 Hz", "20" }, { "632 Hz", "632" }, { "1.5 kHz", "1.5k" }, { "20 kHz", "20k" },
        { "Hz", "" }, { "z", "" }, { "", "" }, { "a b c d", "abc" },
    };

    for (const auto& [input, shortened] : cases)
        EXPECT_EQ (SideSettings::shortenCutText (input), shortened) << input;
}

//==============================================================================
// The tests below drive a real pointer through a window, so they need a display (Xvfb will do).

TEST_F (SideSettingsTest, OnlyTheBypassHalfOfTheNoiseRowTogglesTheBypass)
{
    struct Case
    {
        Type type;
        juce::String channel;
        juce::Point<int> bypassHalf, labelHalf;
    };

    // y 213 lies in the noise label row (204 to 221). For mid the bypass half is the left 74
    // pixels, so x 20 toggles the bypass and x 120 does not; for side the halves are reversed.
    for (const auto& c : { Case { Type::mid, "Mid", { 20, 213 }, { 120, 213 } }, Case { Type::side, "Side", { 120, 213 }, { 20, 213 } } })
    {
        auto& p = build (c.type);
        auto& bypass = parameter ("bypassNoise" + c.channel);
        auto& amount = parameter ("noise" + c.channel + "Amt");
        const auto barCentre = p.getNoiseAmountArea().getCentre();

        // The panel is put in a real focused window, and MouseDriver sends pointer events to it at
        // panel coordinates.
        FocusedWindow window (p);
        MouseDriver mouse (window);

        mouse.click (c.labelHalf);
        // A click on the label half leaves the bypass off.
        EXPECT_EQ (bypass.getValue(), 0.0f) << c.channel;

        // The bar takes clicks until the invisible toggle bypasses the noise.
        mouse.click (barCentre);
        // A click at the centre of the horizontal bar sets the amount to about half.
        EXPECT_NEAR (amount.getValue(), 0.5f, 0.05f) << c.channel;
        // Reset to 0 so that the later click while bypassed can be seen to change nothing.
        setParameter (amount.getParameterID(), 0.0f);

        mouse.click (c.bypassHalf);
        EXPECT_EQ (bypass.getValue(), 1.0f) << c.channel;
        EXPECT_TRUE (p.getBypassButton().getToggleState()) << c.channel;
        // Once bypassed, the bar stops taking clicks.
        EXPECT_EQ (mouseRule (p.getNoiseAmountSlider()), ignoresClicks) << c.channel;

        render (p);
        EXPECT_EQ (p.getNoiseLabel().findColour (juce::Label::textColourId).getAlpha(), 0x33) << c.channel;

        mouse.click (barCentre);
        // The click at the bar passes through it, so the amount stays 0.
        EXPECT_EQ (amount.getValue(), 0.0f) << c.channel;

        mouse.click (c.bypassHalf);
        EXPECT_EQ (bypass.getValue(), 0.0f) << c.channel;
        // A second click on the bypass half turns the bypass off and the bar takes clicks again.
        EXPECT_EQ (mouseRule (p.getNoiseAmountSlider()), takesClicks) << c.channel;
    }
}

TEST_F (SideSettingsTest, AutoGainLetterTogglesItsParameterOnlyOnTheMidPanel)
{
    for (const auto type : { Type::mid, Type::side })
    {
        auto& p = build (type);
        auto& autoGain = parameter ("widthAutoGain");
        const auto before = autoGain.getValue();
        const auto spot = p.getAutoGainButtonArea().getCentre();

        FocusedWindow window (p);
        MouseDriver mouse (window);
        // On the mid panel this lands on the letter toggle. On the side panel it lands on the main
        // slider, so widthAutoGain stays as it was.
        mouse.click (spot);

        EXPECT_EQ (autoGain.getValue(), type == Type::mid ? 1.0f - before : before);
    }
}

TEST_F (SideSettingsTest, HoveredControlsShowTheirValueTexts)
{
    struct Case
    {
        Type type;
        juce::String main, channel, idleTitle;
    };

    for (const auto& c : { Case { Type::mid, "width", "Mid", "Width" }, Case { Type::side, "stereoize", "Side", "Stereoize" } })
    {
        const auto id = "noise" + c.channel;
        // Set before building so the controls start at these values; a high cut of 1.0 is the top
        // of its range, which the kilohertz check below relies on.
        setParameter (c.main, 0.3f);
        setParameter (id + "Amt", 0.6f);
        setParameter (id + "Rls", 0.2f);
        setParameter (id + "LowCut", 0.5f);
        setParameter (id + "HighCut", 1.0f);

        auto& p = build (c.type);
        // The knob labels are drawn by each knob's look, so their texts are read from the looks.
        auto& release = knobLook (p.getNoiseReleaseSlider());
        auto& lowCut = knobLook (p.getNoiseLowCutSlider());
        auto& highCut = knobLook (p.getNoiseHighCutSlider());

        FocusedWindow window (p);
        MouseDriver mouse (window);

        // The idle texts: channel names on the labels and fixed short names on the knobs.
        const auto expectIdle = [&]
        {
            render (p);
            EXPECT_EQ (p.getTitleLabel().getText(), c.idleTitle);
            EXPECT_EQ (p.getNoiseLabel().getText(), "Noise " + c.channel);
            EXPECT_EQ (release.getLabelText(), "Rls");
            EXPECT_EQ (lowCut.getLabelText(), "HP");
            EXPECT_EQ (highCut.getLabelText(), "LP");
        };

        expectIdle();

        mouse.moveTo (p.getMainSliderArea().getCentre());
        render (p);
        // Hovering the main slider puts its value text in the title; the noise label stays idle.
        EXPECT_EQ (p.getTitleLabel().getText(), valueText (c.main)) << c.channel;
        EXPECT_EQ (p.getNoiseLabel().getText(), "Noise " + c.channel);

        mouse.moveTo (p.getNoiseAmountArea().getCentre());
        render (p);
        // Moving to the amount bar restores the title and puts the amount text in the noise label.
        EXPECT_EQ (p.getTitleLabel().getText(), c.idleTitle);
        EXPECT_EQ (p.getNoiseLabel().getText(), valueText (id + "Amt")) << c.channel;

        mouse.moveTo (p.getReleaseArea().getCentre());
        render (p);
        // Only the hovered knob changes its text; the others keep their short names.
        EXPECT_EQ (release.getLabelText(), valueText (id + "Rls")) << c.channel;
        EXPECT_EQ (lowCut.getLabelText(), "HP");

        // Cut frequencies drop the "Hz": the bare hertz below 1 kHz, kilohertz with a k above.
        mouse.moveTo (p.getLowCutArea().getCentre());
        render (p);
        EXPECT_EQ (lowCut.getLabelText(), SideSettings::shortenCutText (valueText (id + "LowCut"))) << c.channel;
        EXPECT_EQ (release.getLabelText(), "Rls");

        mouse.moveTo (p.getHighCutArea().getCentre());
        render (p);
        EXPECT_EQ (highCut.getLabelText(), SideSettings::shortenCutText (valueText (id + "HighCut"))) << c.channel;
        // The top of the high-cut range is in kilohertz, so its shortened text ends in k and has
        // no space.
        EXPECT_TRUE (highCut.getLabelText().endsWith ("k")) << highCut.getLabelText();
        EXPECT_FALSE (highCut.getLabelText().containsChar (' '));

        // Moving far outside the panel ends every hover, and all texts return to idle.
        mouse.moveTo ({ -100, -100 });
        expectIdle();
    }
}

TEST_F (SideSettingsTest, DraggedMainSliderShowsItsValueEvenOutsideIt)
{
    auto& p = build (Type::mid);
    const auto area = p.getMainSliderArea();

    FocusedWindow window (p);
    MouseDriver mouse (window);

    // The press starts a drag on the main slider, and the pointer then leaves the panel 40 pixels
    // above its top.
    mouse.press (area.getCentre());
    mouse.dragTo ({ area.getCentreX(), -40 });

    // Dragged past its top, the slider sits at its maximum and still owns the title.
    EXPECT_EQ (parameter ("width").getValue(), 1.0f);
    render (p);
    // While the drag is held, the title keeps showing the value even though the pointer is outside
    // the slider.
    EXPECT_EQ (p.getTitleLabel().getText(), valueText ("width"));

    // After the release and a move away, the title goes back to the channel name.
    mouse.release();
    mouse.moveTo ({ -100, -100 });
    render (p);
    EXPECT_EQ (p.getTitleLabel().getText(), "Width");
}
