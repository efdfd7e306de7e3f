/*
 * Checks the editor's window as the fixture opens it. Layout and stroke widths scale with the
 * square side, which is kept between 201 and 1500 and stored under the "width" preference. The
 * timer sizes the scope from the processor's rate and the chosen refresh rate. Painting is checked
 * through snapshots, stored theme colours and the bypass veil, and host parameter changes must
 * reach the editor. Most tests call open() and then inspect the editor it returns; the stored
 * preferences and the shared processor carry state from one open() to the next.
 */
#include "EditorTestSupport.h"
#include "kit/KitTestWindow.h"

using namespace editor_test;

namespace
{
// Expected bounds of every child, in editor coordinates, for an editor opened at side × side;
// side_ is the side panel's box, kept apart from the side length.
struct LayoutCase
{
    int side;
    float linesWidth;
    juce::Rectangle<int> topBar, vectorscope, mid, side_, bassMono, correlometer;
};

// The default size 400 and the two limits 201 and 1500. The full line width is side / 100, so 201
// gives 2.01.
const LayoutCase layoutCases[] {
    { 400, 4.0f, { 26, 3, 348, 60 }, { 76, 66, 247, 247 }, { 13, 66, 147, 297 }, { 240, 66, 147, 297 },
      { 166, 323, 68, 40 }, { 0, 366, 400, 31 } },
    { 201, 2.01f, { 12, 1, 177, 31 }, { 38, 33, 124, 124 }, { 6, 33, 74, 150 }, { 121, 33, 74, 150 },
      { 83, 162, 35, 21 }, { 0, 184, 201, 16 } },
    { 1500, 15.0f, { 100, 12, 1300, 226 }, { 287, 250, 926, 926 }, { 50, 250, 550, 1112 },
      { 900, 250, 550, 1112 }, { 625, 1213, 250, 149 }, { 0, 1375, 1500, 112 } },
};

using EditorTest = EditorFixture;

/** How many pixels of an image area have exactly the given colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Only exact matches count, so anti-aliased edge pixels of a shape are left out.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

/** How many pixels of a row, from x on over the given length, the text colour covers more than half. */
int strokePixels (const juce::Image& image, int y, int x, int length)
{
    int count = 0;

    for (int i = x; i < x + length; ++i)
    {
        const auto pixel = image.getPixelAt (i, y);
        // A pixel counts as stroke when its blue is at least half and red and green are below
        // half, so a line four pixels thick crossing the row gives 4.
        count += pixel.getBlue() >= 0x80 && pixel.getRed() < 0x80 && pixel.getGreen() < 0x80 ? 1 : 0;
    }

    return count;
}
} // namespace

//==============================================================================
TEST_F (EditorTest, LaysOutItsChildrenAsFractionsOfItsSize)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (c.side);
        // The stored width is what open() sizes the new editor from.
        storePreference ("width", c.side);
        auto& ed = open();

        EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, c.side, c.side));
        // The full width is side / 100 and the half is always half of it; children inset their
        // shapes by the half.
        EXPECT_FLOAT_EQ (ed.getLineWidths().full, c.linesWidth);
        EXPECT_FLOAT_EQ (ed.getLineWidths().half, c.linesWidth * 0.5f);
        EXPECT_EQ (ed.getTopBar().getBounds(), c.topBar);
        EXPECT_EQ (ed.getVectorscope().getBounds(), c.vectorscope);
        EXPECT_EQ (ed.getMidSettings().getBounds(), c.mid);
        EXPECT_EQ (ed.getSideSettings().getBounds(), c.side_);
        EXPECT_EQ (ed.getBassMonoButton().getBounds(), c.bassMono);
        EXPECT_EQ (ed.getCorrelometer().getBounds(), c.correlometer);
        // The settings panel is an overlay over the whole editor rather than a slot of its own.
        EXPECT_EQ (ed.getSettingsPanel().getBounds(), ed.getLocalBounds());
    }
}

TEST_F (EditorTest, ChildrenStackWithTheSettingsOverlayHiddenOnTop)
{
    auto& ed = open();
    const auto& settings = ed.getSettingsPanel();

    // Child order is paint order from bottom to top, so the settings panel comes last and draws
    // over everything.
    const juce::Component* expected[] { &ed.getVectorscope(), &ed.getCorrelometer(), &ed.getMidSettings(),
                                        &ed.getSideSettings(), &ed.getBassMonoButton(), &ed.getTopBar(), &settings };
    std::vector<const juce::Component*> ours;

    // The resizer corner comes from the resizable base editor and is not one of the editor's own
    // children, so it is skipped.
    for (auto* child : ed.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            ours.push_back (child);

    ASSERT_EQ (ours.size(), std::size (expected));

    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ (ours[i], expected[i]) << i;

    EXPECT_FALSE (settings.isVisible());
    // Both flags start true, so the expected false values can only come from the call.
    bool interceptsSelf = true, interceptsChildren = true;
    settings.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
    // A hidden overlay that takes no clicks lets the children below it receive the mouse.
    EXPECT_TRUE (ed.isResizable());
}

TEST_F (EditorTest, ResizingStaysSquareWithinItsLimits)
{
    auto& ed = open();
    auto* constrainer = ed.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const struct
    {
        juce::Rectangle<int> asked;
        int expected;
    } cases[] { { { 0, 0, 100, 100 }, 201 }, { { 0, 0, 150, 190 }, 201 }, { { 0, 0, 3000, 3000 }, 1500 },
                { { 0, 0, 2400, 1700 }, 1500 }, { { 0, 0, 640, 640 }, 640 } };

    for (const auto& c : cases)
    {
        // The flags tell the constrainer that the bottom-right corner is being dragged, as with
        // the resizer corner.
        constrainer->setBoundsForComponent (&ed, c.asked, false, false, true, true);
        EXPECT_EQ (ed.getWidth(), c.expected) << c.asked.toString();
        EXPECT_EQ (ed.getHeight(), c.expected) << c.asked.toString();
    }
}

TEST_F (EditorTest, RemembersItsSizeAcrossEditors)
{
    {
        auto& ed = open();
        EXPECT_EQ (ed.getWidth(), 400);
        EXPECT_EQ (ed.getHeight(), 400);
        EXPECT_EQ (storedPreference ("width", "400"), "400");

        // Resizing writes the preference at once; the editor does not have to be closed first.
        ed.setSize (520, 520);
        EXPECT_EQ (storedPreference ("width", "520"), "520");
    }

    // The new editor reads the stored 520 back, not the default 400.
    auto& reopened = open();
    EXPECT_EQ (reopened.getWidth(), 520);
    EXPECT_EQ (reopened.getHeight(), 520);
}

TEST_F (EditorTest, AHandEditedSizeIsKeptWithinTheLimits)
{
    const struct
    {
        const char* stored;
        int expected;
    } cases[] { { "100000", 1500 }, { "-7", 201 }, { "0", 201 }, { "wide", 201 }, { "1500", 1500 }, { "201", 201 } };

    for (const auto& c : cases)
    {
        storePreference ("width", c.stored);
        auto& ed = open();
        EXPECT_EQ (ed.getWidth(), c.expected) << c.stored;
        EXPECT_EQ (ed.getHeight(), c.expected) << c.stored;
    }
}

TEST_F (EditorTest, SetsTheStrokeWidthsBeforeItsChildrenLayThemselvesOut)
{
    auto& ed = open();

    for (const auto side : { 400, 1000, 201 })
    {
        SCOPED_TRACE (side);
        ed.setSize (side, side);
        // The expected half width is side / 200, so 1000 gives 5.
        const auto half = (float) side / 200.0f;

        // Both the scope's circle and the auto-gain letter are placed with the half width in
        // their own layout, which runs as the editor gives them their bounds.
        EXPECT_FLOAT_EQ (ed.getVectorscope().getScopeArea().getX(), half);
        const auto& mid = ed.getMidSettings();
        // The int cast truncates the offset: at 201 the half is 1.005, so the auto-gain button
        // sits 1 pixel below the slider.
        EXPECT_EQ (mid.getAutoGainButtonArea().getY(), mid.getMainSliderArea().getY() + (int) half);
    }
}

TEST_F (EditorTest, TwoWindowsInOneProcessEachDrawWithTheirOwnStrokeWidth)
{
    storePureCustomTheme();
    auto& small = open();

    // A second instance, as a host opens it in the same process.
    QELMAudioProcessor otherProcessor;
    // A separate processor gives a separate editor in the same process. The test checks that its
    // line widths do not leak into the first window.
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (otherProcessor.createEditorIfNeeded());
    auto& large = dynamic_cast<QELMAudioProcessorEditor&> (*otherEditor);
    large.setSize (1000, 1000);
    // Lets the asynchronous messages queued by the resize arrive before the first snapshot.
    deliverNotices();

    // Expected stroke thickness is side / 100: 4 pixels at 400 and 10 at 1000.
    const std::pair<QELMAudioProcessorEditor*, int> windows[] { { &small, 4 }, { &large, 10 } };

    // A second round catches a width left over from painting the other window just before.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& [ed, width] : windows)
        {
            SCOPED_TRACE (juce::String (ed->getWidth()) + " px, round " + juce::String (round));
            const auto image = ed->createComponentSnapshot (ed->getLocalBounds());

            // The scope's circle at its left end, inset by half a stroke so that all of it shows.
            const auto scope = ed->getVectorscope().getBounds();
            // The 20-pixel span from the scope's left edge crosses the whole ring stroke, which is
            // inset by half its width.
            EXPECT_EQ (strokePixels (image, scope.getCentreY(), scope.getX(), 20), width);

            // The correlation strip's centre line.
            auto& meter = ed->getCorrelometer();
            // The bar area is in meter coordinates; adding the meter's position moves it into the
            // editor's snapshot.
            const auto centre = meter.getBarArea().getCentre() + meter.getPosition().toFloat();
            EXPECT_EQ (strokePixels (image, (int) centre.y, (int) centre.x - 15, 30), width);
        }
    }
}

TEST_F (EditorTest, UnderAHostsDisplayScaleTheMainBarsStillHugTheScope)
{
    storePureCustomTheme();
    auto& ed = open();
    const auto unscaled = ed.createComponentSnapshot (ed.getLocalBounds());

    // JUCE's VST3 wrapper on Linux and Windows puts the editor in a component of its own and
    // applies the host's scale as a transform on the editor.
    juce::Component wrapper;
    wrapper.addAndMakeVisible (ed);
    ed.setScaleFactor (1.5f);
    ASSERT_FALSE (ed.getTransform().isIdentity());
    const auto scaled = ed.createComponentSnapshot (ed.getLocalBounds());
    wrapper.removeChildComponent (&ed);

    // The inner edges lie on a circle 1.1 times the scope's, a few pixels outside its outline.
    const auto& scope = ed.getVectorscope();
    const auto centre = scope.getBounds().toFloat().getCentre();
    // 0.55 of the scope area's width is 1.1 times its radius, where the main bars' inner edges
    // must start.
    const auto radius = scope.getScopeArea().getWidth() * 0.55f;
    const auto y = (int) centre.y;

    for (const auto sign : { -1.0f, 1.0f })
    {
        const auto edge = (int) (centre.x + sign * radius);
        EXPECT_EQ (scaled.getPixelAt (edge, y), text) << sign;
        // Six pixels toward the centre, between bar and ring, must not be text. For sign -1 the
        // probe moves right; for sign +1 it moves left.
        EXPECT_NE (scaled.getPixelAt (edge - (int) (sign * 6.0f), y), text) << sign;
    }

    // ASSERT stops at the first differing pixel instead of reporting thousands of them. The
    // local-bounds snapshot must not depend on the transform at all.
    for (int py = 0; py < ed.getHeight(); ++py)
        for (int px = 0; px < ed.getWidth(); ++px)
            ASSERT_EQ (scaled.getPixelAt (px, py), unscaled.getPixelAt (px, py)) << px << ", " << py;
}

TEST_F (EditorTest, TheBassMonoSwitchIsDrawnByItsLook)
{
    storePureCustomTheme();
    auto& ed = open();
    const auto area = ed.getBassMonoButton().getBounds();
    auto* bassMono = processor.apvts.getParameter ("bassMono");

    for (const auto on : { true, false })
    {
        // No notices are pumped here, because a change made on the message thread reaches the
        // button at once.
        bassMono->setValueNotifyingHost (on ? 1.0f : 0.0f);
        ASSERT_EQ (ed.getBassMonoButton().getToggleState(), on);
        const auto image = ed.createComponentSnapshot (ed.getLocalBounds());

        // Switched on, the look fills its box with the accent; juce::LookAndFeel_V4::drawToggleButton
        // draws no such box and never uses the theme's colours.
        const auto filled = countPixels (image, area, accent);
        // Switched on, more than half of the box is accent; switched off, not one pixel is.
        EXPECT_EQ (filled > area.getWidth() * area.getHeight() / 2, on);
        EXPECT_EQ (filled == 0, ! on);
        EXPECT_GT (countPixels (image, area, on ? background : text), 50) << on; // the words
    }
}

//==============================================================================
TEST_F (EditorTest, TimerWaitsForTheProcessorBeforeSizingTheScope)
{
    auto& ed = open();
    EXPECT_TRUE (ed.isTimerRunning());
    // Integer division gives 16 ms at the default 60 fps.
    EXPECT_EQ (ed.getTimerInterval(), 1000 / 60);

    ed.timerCallback();
    // Before prepareToPlay the tick leaves the scope unsized and does not mark it initialised.
    EXPECT_FALSE (ed.isScopeInitialised());
    EXPECT_FALSE (ed.getVectorscope().isPrepared());

    processor.prepareToPlay (48000.0, 512);
    ed.timerCallback();
    EXPECT_TRUE (ed.isScopeInitialised());
    // 48,000 Hz / 60 fps gives 800 points, one frame's worth of samples.
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 800);

    // A later rate reaches the scope only with the next refresh-rate change.
    processor.prepareToPlay (96000.0, 512);
    ed.timerCallback();
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 800);

    ed.getSettingsPanel().fps = 144;
    ed.timerCallback();
    EXPECT_EQ (ed.getRefreshRate(), 144);
    // The fps change applies the newer rate: 96,000 / 144 = 666.67 is truncated to 666, and the
    // interval becomes 1000 / 144 = 6 ms.
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 666);
    EXPECT_EQ (ed.getTimerInterval(), 1000 / 144);
}

TEST_F (EditorTest, ARefreshRateChosenBeforeTheProcessorIsReadyUsesTheInitialRate)
{
    auto& ed = open();
    ed.getSettingsPanel().fps = 144;
    ed.timerCallback();
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 306); // 44,100 / 144
    // Sizing at the chosen rate before preparation does not count as initialising the scope, so
    // the real rate is picked up later.
    EXPECT_FALSE (ed.isScopeInitialised());

    processor.prepareToPlay (48000.0, 256);
    ed.timerCallback();
    EXPECT_TRUE (ed.isScopeInitialised());
    // 48,000 / 144 = 333.3, truncated to 333.
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 333);
}

TEST_F (EditorTest, TheStoredRefreshRateTakesOverAtTheTickAfterItsNotice)
{
    // Once the panel's list delivers its notice, the stored value 1 makes the panel's fps read 30.
    storePreference ("fps", 1);
    editor.reset (processor.createEditorIfNeeded());
    auto& ed = dynamic_cast<QELMAudioProcessorEditor&> (*editor);
    // The editor starts at 60 until a tick sees the panel's changed value.
    EXPECT_EQ (ed.getRefreshRate(), 60);

    processor.prepareToPlay (48000.0, 512);

    // The tick is driven here, so that only the list's asynchronous notice is waited for.
    ed.stopTimer();
    ASSERT_TRUE (QelmTests::dispatchUntil ([&ed] { return ed.getSettingsPanel().fps == 30; }));
    EXPECT_EQ (ed.getRefreshRate(), 60);

    ed.timerCallback();
    EXPECT_TRUE (ed.isScopeInitialised());
    EXPECT_EQ (ed.getRefreshRate(), 30);
    EXPECT_EQ (ed.getTimerInterval(), 1000 / 30);
    // 48,000 / 30 = 1600 points, and the interval is 1000 / 30 = 33 ms.
    EXPECT_EQ (ed.getVectorscope().getNumPoints(), 1600);
}

//==============================================================================
TEST_F (EditorTest, StoredCustomColoursReachTheLastThemeWhicheverIsCurrent)
{
    storePreference ("custom_theme_accent", "ff123456");
    storePreference ("custom_theme_text", "ffabcdef");
    auto& ed = open();
    auto& themes = processor.themeManager;

    // The custom colours go into the last theme without making it current.
    EXPECT_EQ (themes.currentTheme, 0);
    EXPECT_EQ (themes.themes.back().accent, juce::Colour (0xff123456));
    EXPECT_EQ (themes.themes.back().text, juce::Colour (0xffabcdef));
    EXPECT_EQ (themes.themes.back().background, juce::Colour (0xff000000)); // the defaults elsewhere
    EXPECT_EQ (themes.themes.back().dimmed, juce::Colour (0xff474747));

    auto& menu = ed.getSettingsPanel().customThemeMenu;
    EXPECT_EQ (menu.customColours.accent, juce::Colour (0xff123456));
    EXPECT_EQ (menu.accentColourEditor.valueLabel.getText(), "#123456");
    // Labels show the colour digits in upper case with a '#' and leave out the alpha.
    EXPECT_EQ (menu.textColourEditor.valueLabel.getText(), "#ABCDEF");
    EXPECT_EQ (menu.backgroundColourEditor.valueLabel.getText(), "#000000");

    // An accepted edit stores the colours and then calls back into the editor.
    menu.preferences.getUserSettings()->setValue ("custom_theme_accent", "ff00ff00");
    ASSERT_TRUE (menu.onCustomThemeChanged != nullptr);
    menu.onCustomThemeChanged();
    EXPECT_EQ (themes.themes.back().accent, juce::Colour (0xff00ff00));
    EXPECT_EQ (themes.currentTheme, 0);
}

TEST_F (EditorTest, StoredColourTextsShowAndApplyWhatTheyMean)
{
    const struct
    {
        const char* stored;
        juce::uint32 colour;
        const char* shown;
    } cases[] {
        // Six digits, as typed by hand: an opaque colour.
        { "1a2b3c", 0xff1a2b3c, "#1A2B3C" },
        { "#1a2b3c", 0xff1a2b3c, "#1A2B3C" },
        // Eight digits: ARGB, shown by its colour digits.
        { "0a123456", 0x0a123456, "#123456" },
        { "001a2b3c", 0x001a2b3c, "#1A2B3C" },
        // What the menu itself writes reads as it always did.
        { "ff1a2b3c", 0xff1a2b3c, "#1A2B3C" },
        { "FFABCDEF", 0xffabcdef, "#ABCDEF" },
        { "a123456", 0x0a123456, "#123456" },
        { "12345", 0x00012345, "#012345" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storePreference ("custom_theme_accent", c.stored);
        auto& ed = open();
        auto& menu = ed.getSettingsPanel().customThemeMenu;

        EXPECT_EQ (processor.themeManager.themes.back().accent.getARGB(), c.colour);
        EXPECT_EQ (menu.customColours.accent.getARGB(), c.colour);
        EXPECT_EQ (menu.accentColourEditor.valueLabel.getText(), c.shown);
        // The last valid text matches the label, so a rejected edit falls back to what is shown.
        EXPECT_EQ (menu.accentColourEditor.lastValidText, c.shown);
    }
}

TEST_F (EditorTest, PaintsTheCurrentThemeAndAppliesTheStoredOne)
{
    storePureCustomTheme();
    auto& ed = open();
    // The helper's stored theme becomes current on opening.
    EXPECT_EQ (processor.themeManager.currentTheme, 10);

    const auto image = ed.createComponentSnapshot (ed.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2), background);
    EXPECT_GT (countPixels (image, ed.getTopBar().getBounds(), text), 100); // title and lines
    // Dimmed appears nowhere while the editor is not bypassed, so any dimmed pixel in the bypass
    // tests comes from the power icon.
    EXPECT_EQ (countPixels (image, ed.getLocalBounds(), dimmed), 0);
}

TEST_F (EditorTest, BypassVeilsEverythingButTheDimmedPowerSymbol)
{
    storePureCustomTheme();
    auto& ed = open();
    EXPECT_FALSE (ed.isBypassed());
    const auto plain = ed.createComponentSnapshot (ed.getLocalBounds());

    auto* bypass = processor.apvts.getParameter ("bypassAll");
    bypass->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (ed.isBypassed());
    const auto veiled = ed.createComponentSnapshot (ed.getLocalBounds());

    // The icon bounds are in top-bar coordinates; adding the bar's position moves them into the
    // editor.
    const auto iconArea = ed.getTopBar().bypassButtonBounds + ed.getTopBar().getPosition();
    EXPECT_GT (countPixels (veiled, iconArea, dimmed), 50);

    // Outside the icon the whole picture is the background laid half over the plain one.
    int checked = 0;

    // Every third pixel is sampled; at the default 400 × 400 that is 134 × 134 = 17,956 points
    // less those inside the icon.
    for (int y = 0; y < ed.getHeight(); y += 3)
        for (int x = 0; x < ed.getWidth(); x += 3)
            if (! iconArea.contains (x, y))
            {
                // 128/255 weights the background at just over half. Blue and red are each allowed
                // 2 steps of rounding.
                const auto expected = plain.getPixelAt (x, y).interpolatedWith (background, 128.0f / 255.0f);
                const auto got = veiled.getPixelAt (x, y);
                ASSERT_NEAR (got.getBlue(), expected.getBlue(), 2) << x << ", " << y;
                ASSERT_NEAR (got.getRed(), expected.getRed(), 2) << x << ", " << y;
                ++checked;
            }

    EXPECT_GT (checked, 10000);

    // The host switches it off: the veil goes at once.
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (ed.isBypassed());
    // No notices are pumped, so the veil must be gone in the very next snapshot.
    EXPECT_EQ (countPixels (ed.createComponentSnapshot (ed.getLocalBounds()), iconArea, dimmed), 0);
}

TEST_F (EditorTest, ABypassedProcessorOpensVeiledAndFollowsHostAutomation)
{
    processor.apvts.getParameter ("bypassAll")->setValueNotifyingHost (1.0f);
    auto& ed = open();
    EXPECT_TRUE (ed.isBypassed());

    // Automation arrives on the audio thread and reaches the editor through the message loop.
    std::thread ([this] { processor.apvts.getParameter ("bypassAll")->setValueNotifyingHost (0.0f); }).join();
    deliverNotices();
    EXPECT_FALSE (ed.isBypassed());
}

TEST_F (EditorTest, TheBassMonoSwitchFollowsItsParameter)
{
    auto& ed = open();
    auto* bassMono = processor.apvts.getParameter ("bassMono");
    const auto startsOn = bassMono->getValue() > 0.5f;
    EXPECT_EQ (ed.getBassMonoButton().getToggleState(), startsOn);

    // Flips whichever state the parameter starts in, so the test does not rely on its default.
    bassMono->setValueNotifyingHost (startsOn ? 0.0f : 1.0f);
    deliverNotices();
    EXPECT_EQ (ed.getBassMonoButton().getToggleState(), ! startsOn);
}

TEST_F (EditorTest, OpensAndClosesManyTimesWhileAudioRuns)
{
    processor.prepareToPlay (44100.0, 256);
    std::atomic<bool> running { true };

    // Keeps processBlock running with a fixed two-channel sine for as long as the flag is set,
    // while editors come and go.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;

                           while (running)
                           {
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < 256; ++i)
                                       buffer.setSample (ch, i, std::sin ((float) i * 0.05f + (float) ch));

                               processor.processBlock (buffer, midi);
                           }
                       });

    // Each open() brings up a fresh editor, which is ticked and painted while the audio thread is
    // feeding the queues.
    for (int i = 0; i < 20; ++i)
    {
        auto& ed = open();
        ed.timerCallback();
        ed.createComponentSnapshot (ed.getLocalBounds());
    }

    // The last editor is destroyed while audio is still running. The thread is stopped and joined
    // before the processor it captures goes away.
    editor.reset();
    running = false;
    audio.join();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
