/*
 * Tests the editor's top bar: an icon-only bypass-all button and settings button at its ends, with
 * two round-ended lines and a centred title between them. It checks the layout at 520 × 90 and at
 * tiny sizes, the two-way link between the power button and the bypassAll parameter, and that
 * colours come from the current theme on each paint. The fixture uses a real processor,
 * preferences in temporary files and a hidden settings panel that the gear button shows.
 */
#include "PanelTestSupport.h"
#include "TopBar.h"

namespace
{
using namespace panel_test;
using Rect = juce::Rectangle<int>;

/** A 520 by 90 top bar with 6-pixel lines and the settings panel hidden as the editor keeps it. */
class TopBarTest : public testing::Test
{
protected:
    // Pending messages are delivered first so that the panel's stored theme is applied before the
    // pure custom theme replaces it.
    TopBarTest()
    {
        // The panel applies its stored theme first; the pure theme is chosen after that.
        deliverPendingMessages();
        usePureCustomTheme (processor);
        lineWidths.set (6.0f);

        settingsPanel.setBounds (0, 0, 520, 520);
        settingsPanel.setVisible (false);
        // Hidden and not taking clicks; the gear test checks that both change.
        settingsPanel.setInterceptsMouseClicks (false, false);
        topBar.setBounds (0, 0, 520, 90);
        topBar.setVisible (true);
    }

    // Reads the parameter's raw value, so a change is visible here as soon as it lands in the
    // processor.
    bool bypassed() { return processor.apvts.getRawParameterValue ("bypassAll")->load() != 0.0f; }

    // Members are constructed in this order, so preferences, processor and panel exist before the
    // objects that take references to them.
    LineWidths lineWidths;
    TemporaryPreferences files;
    std::unique_ptr<QN::PreferencesManager> preferences = files.open();
    QELMAudioProcessor processor;
    SettingsPanel settingsPanel { processor, *preferences, [] {} };
    TopBar topBar { processor, *preferences, settingsPanel, lineWidths };
};
} // namespace

//==============================================================================
TEST_F (TopBarTest, BuildsTwoIconButtons)
{
    // Exactly two children: bypass first, then the gear.
    ASSERT_EQ (topBar.getNumChildComponents(), 2);
    EXPECT_EQ (topBar.getChildComponent (0), &topBar.bypassAllButton);
    EXPECT_EQ (topBar.getChildComponent (1), &topBar.settingsButton);
    EXPECT_TRUE (topBar.bypassAllButton.isVisible());
    EXPECT_TRUE (topBar.settingsButton.isVisible());
    EXPECT_TRUE (topBar.bypassAllButton.getButtonText().isEmpty());
    EXPECT_TRUE (topBar.settingsButton.getButtonText().isEmpty());
    EXPECT_EQ (&topBar.bypassAllButton.getLookAndFeel(), &topBar.bypassAllLook);
    EXPECT_EQ (&topBar.settingsButton.getLookAndFeel(), &topBar.settingsButtonLook);

    // The power symbol (30.8 by 31.3) as loaded, and the gear (24.3 by 24.2).
    const auto power = topBar.bypassIconPath.getBounds();
    EXPECT_NEAR (power.getWidth(), 30.8f, 0.2f);
    EXPECT_NEAR (power.getHeight(), 31.3f, 0.2f);
    const auto gear = topBar.settingsButtonLook.icon.getBounds();
    EXPECT_NEAR (gear.getWidth(), 24.3f, 0.2f);
    EXPECT_NEAR (gear.getHeight(), 24.2f, 0.2f);

    // Drawing refits the look's copy only; the editor's copy keeps its loaded size.
    render (topBar);
    EXPECT_EQ (topBar.bypassIconPath.getBounds(), power);
    // Painting refits only the look's copy of the power path into the button, which is why its
    // bounds change while bypassIconPath keeps its loaded size.
    EXPECT_NE (topBar.bypassAllLook.icon.getBounds(), power);
    EXPECT_TRUE (topBar.bypassAllButton.getLocalBounds().toFloat().contains (topBar.bypassAllLook.icon.getBounds()));
}

TEST_F (TopBarTest, LaysOutButtonsLinesAndTitle)
{
    // The buttons are 52 × 46 at each end, centred vertically by (90 − 46) / 2 = 22, and 468 = 520
    // − 52. The lines take 90-wide strips starting 14 in from each button, and the title fills the
    // 208 between them, centred on x 260.
    EXPECT_EQ (topBar.bypassButtonBounds, Rect (0, 22, 52, 46));
    EXPECT_EQ (topBar.settingsButtonBounds, Rect (468, 22, 52, 46));
    EXPECT_EQ (topBar.leftLineBounds, Rect (66, 0, 90, 90));
    EXPECT_EQ (topBar.rightLineBounds, Rect (364, 0, 90, 90));
    EXPECT_EQ (topBar.titleBounds, Rect (156, 0, 208, 90));
    EXPECT_EQ (topBar.area, topBar.titleBounds);
    EXPECT_EQ (topBar.bypassAllButton.getBounds(), topBar.bypassButtonBounds);
    EXPECT_EQ (topBar.settingsButton.getBounds(), topBar.settingsButtonBounds);

    EXPECT_EQ (topBar.lineStroke.getStrokeThickness(), 6.0f);
    EXPECT_EQ (topBar.lineStroke.getJointStyle(), juce::PathStrokeType::curved);
    EXPECT_EQ (topBar.lineStroke.getEndStyle(), juce::PathStrokeType::rounded);

    const auto image = render (topBar);
    const auto text = pureTheme.text;

    // Lines from x 72 to 150 and from 370 to 448 at y 45, 6 wide, with round ends reaching 3 further.
    for (const auto& [strip, from, to] : { std::tuple (topBar.leftLineBounds, 72, 150),
                                           std::tuple (topBar.rightLineBounds, 370, 448) })
    {
        // Looks only at rows 40 to 49 around the lines' centre at y 45.
        const auto lineRows = Rect (strip.getX(), 40, strip.getWidth(), 10);
        const auto ink = inkOf (image, text, lineRows);
        EXPECT_NEAR (ink.getX(), from - 3, 1);
        EXPECT_NEAR (ink.getRight(), to + 3, 1);
        // A 6-wide stroke centred on y 45 covers 42 to 47; round ends add half the stroke, 3, at
        // each end.
        EXPECT_EQ (ink.getY(), 42);
        EXPECT_EQ (ink.getBottom(), 48);
        EXPECT_TRUE (near (image.getPixelAt (from, 45), text));
        EXPECT_TRUE (near (image.getPixelAt (to - 1, 45), text));
    }

    // The title is "QELM" at 75 pixels, centred in its area.
    juce::Image expected (juce::Image::ARGB, 520, 90, true);
    {
        juce::Graphics g (expected);
        g.setColour (text);
        g.setFont (QN::getFontDaysOne (75.0f));
        g.drawText ("QELM", Rect (156, 0, 208, 90).toFloat(), juce::Justification::centred, true);
    }

    const auto titleInk = inkOf (image, text, topBar.titleBounds);
    EXPECT_EQ (titleInk, inkOf (expected, text, topBar.titleBounds));
    EXPECT_GT (titleInk.getHeight(), 40);
    EXPECT_NEAR (titleInk.getCentreX(), 260, 3);
}

TEST_F (TopBarTest, SmallBarsGiveNoNegativeSizes)
{
    // The sizes include zero, and sizes smaller than the fixed button and line sizes.
    for (const auto& [w, h] : { std::pair (0, 0), std::pair (1, 1), std::pair (9, 3), std::pair (12, 200) })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        topBar.setBounds (0, 0, w, h);

        for (const auto& r : { topBar.bypassButtonBounds, topBar.settingsButtonBounds, topBar.leftLineBounds,
                               topBar.rightLineBounds, topBar.titleBounds })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
            // Every area lies within the bar or is empty.
            EXPECT_TRUE (Rect (0, 0, w, h).contains (r) || r.isEmpty());
        }

        // Image sizes are kept at least 1 × 1; painting at each size has to complete.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        topBar.paintEntireComponent (g, true);
    }
}

//==============================================================================
TEST_F (TopBarTest, PowerSymbolSwitchesBypassAndShowsItsState)
{
    ASSERT_FALSE (bypassed());
    EXPECT_EQ (topBar.getComponentAt (topBar.bypassButtonBounds.getCentre()), &topBar.bypassAllButton);

    const auto background = pureTheme.background;
    const auto text = pureTheme.text;

    // Clicks, then the host: the icon shows the text colour while off, the background colour while on.
    const std::function<void()> changes[] = {
        [this] { topBar.bypassAllButton.triggerClick(); },
        [this] { topBar.bypassAllButton.triggerClick(); },
        [this] { processor.apvts.getParameter ("bypassAll")->setValueNotifyingHost (1.0f); },
        [this] { processor.apvts.getParameter ("bypassAll")->setValueNotifyingHost (0.0f); },
    };
    const bool expected[] = { true, false, true, false };

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        SCOPED_TRACE (i);
        changes[i]();
        // Updates reach the processor or the button through the message queue, so it is flushed
        // before checking.
        deliverPendingMessages();

        EXPECT_EQ (bypassed(), expected[i]);
        EXPECT_EQ (topBar.bypassAllButton.getToggleState(), expected[i]);

        const auto image = render (topBar);
        EXPECT_EQ (topBar.bypassAllLook.iconColour[0], text);
        EXPECT_EQ (topBar.bypassAllLook.iconColour[1], background);
        // While on, the icon is drawn in the background colour and no text-colour ink remains;
        // while off, the reverse.
        EXPECT_EQ (inkOf (image, text, topBar.bypassButtonBounds).isEmpty(), expected[i]);
        EXPECT_EQ (inkOf (image, background, topBar.bypassButtonBounds).isEmpty(), ! expected[i]);
    }
}

TEST_F (TopBarTest, GearShowsTheSettingsPanel)
{
    EXPECT_EQ (topBar.getComponentAt (topBar.settingsButtonBounds.getCentre()), &topBar.settingsButton);
    ASSERT_FALSE (settingsPanel.isVisible());

    // The click is handled through the message queue, so it is flushed before checking.
    topBar.settingsButton.triggerClick();
    deliverPendingMessages();

    EXPECT_TRUE (isShownAndClickable (settingsPanel));
    // Opening settings leaves bypassAll untouched.
    EXPECT_FALSE (bypassed());
}

TEST_F (TopBarTest, EveryPaintTakesTheColoursOfTheCurrentTheme)
{
    auto& themes = processor.themeManager;

    for (int index = 0; index < (int) themes.themes.size(); ++index)
    {
        const auto& t = themes.themes[(size_t) index];
        SCOPED_TRACE (t.name);
        // The index is assigned directly, without any notification, so each paint must read the
        // current theme by itself.
        themes.currentTheme = index;

        const auto image = render (topBar);

        EXPECT_TRUE (near (image.getPixelAt (110, 45), t.text)) << image.getPixelAt (110, 45).toString();
        // The line is drawn at (110, 45), while (110, 30) stays transparent because the bar paints
        // no background.
        EXPECT_TRUE (near (image.getPixelAt (110, 30), juce::Colours::transparentBlack)); // no background fill
        EXPECT_FALSE (inkOf (image, t.text, topBar.titleBounds).isEmpty());
        EXPECT_FALSE (inkOf (image, t.text, topBar.settingsButtonBounds).isEmpty());

        // The "on" icon colour is the theme's background for the bypass button and its accent for
        // the gear.
        const std::pair<const QN::SimplePathButtonLook*, juce::Colour> looks[] = {
            { &topBar.bypassAllLook, t.background }, { &topBar.settingsButtonLook, t.accent }
        };

        for (const auto& [look, on] : looks)
        {
            EXPECT_EQ (look->iconColour[0], t.text);
            EXPECT_EQ (look->iconColour[1], on);
            // The outline and background colours are the same for every theme.
            EXPECT_EQ (look->outlineColour, juce::Colour (0xff292929));
            EXPECT_EQ (look->backgroundColour[0], juce::Colour (0xffbebebe));
            EXPECT_EQ (look->backgroundColour[1], juce::Colour (0xfff24f4f));
        }
    }
}
