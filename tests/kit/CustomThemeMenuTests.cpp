#include <gtest/gtest.h>

#include "common/Presses.h"
#include "common/ScopedHome.h"
#include "kit/KitTestWindow.h"

namespace
{
using QN::CustomThemeMenu;
using QelmTests::FocusedWindow;

const char* const colourKeys[] = { "custom_theme_background", "custom_theme_text",
                                   "custom_theme_dimmed", "custom_theme_accent" };

class CustomThemeMenuTest : public ::testing::Test
{
protected:
    // The settings panel's own adjustments, made before it sizes the menu.
    void useSettingsPanelDivisors()
    {
        menu.marginXDivisor = 10.0f;
        menu.marginYDivisor = 5.7f;
        menu.rowGapDivisor = 2.0f;

        for (auto* row : rows())
            row->fontHeightDivisor = 1.2f;
    }

    std::array<CustomThemeMenu::ColourEditor*, 4> rows()
    {
        return { &menu.backgroundColourEditor, &menu.textColourEditor, &menu.dimmedColourEditor, &menu.accentColourEditor };
    }

    ScopedHome home;
    QN::PreferencesManager preferences { "QELM" };
    int calls = 0;
    std::function<void()> onChanged = [this] { ++calls; };
    CustomThemeMenu menu { 6.0f, 6.0f, 40.0f, 60.0f, preferences,
                           { colourKeys[0], colourKeys[1], colourKeys[2], colourKeys[3] }, [this] { onChanged(); }, true };
};

//==============================================================================
TEST_F (CustomThemeMenuTest, BuildsFourRowsWithTheDefaultTexts)
{
    EXPECT_EQ (CustomThemeMenu::default_bg_string, "#000000");
    EXPECT_EQ (CustomThemeMenu::default_text_string, "#FFFFFF");
    EXPECT_EQ (CustomThemeMenu::default_dimmed_string, "#474747");
    EXPECT_EQ (CustomThemeMenu::default_accent_string, "#999999");

    const char* names[] = { "Bg", "Text", "Dimmed", "Accent" };
    const char* texts[] = { "#000000", "#FFFFFF", "#474747", "#999999" };
    juce::Colour* edited[] = { &menu.customColours.background, &menu.customColours.text,
                               &menu.customColours.dimmed, &menu.customColours.accent };

    ASSERT_EQ (menu.getNumChildComponents(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* row = rows()[(size_t) i];
        EXPECT_EQ (menu.getChildComponent (i), row);
        EXPECT_TRUE (row->isVisible());
        EXPECT_EQ (row->colourName, names[i]);
        EXPECT_EQ (row->lastValidText, texts[i]);
        EXPECT_EQ (&row->colour, edited[i]);
        EXPECT_EQ (&row->colours, &menu.colours);
        EXPECT_EQ (&row->font, &menu.font);
    }

    EXPECT_EQ (menu.customColours.background.getARGB(), 0xff000000u);
    EXPECT_EQ (menu.customColours.text.getARGB(), 0xffffffffu);
    EXPECT_EQ (menu.customColours.dimmed.getARGB(), 0xff474747u);
    EXPECT_EQ (menu.customColours.accent.getARGB(), 0xff999999u);
}

TEST_F (CustomThemeMenuTest, LaysOutTheRowsWithTheSettingsPanelsDivisors)
{
    useSettingsPanelDivisors();
    menu.setBounds (0, 0, 400, 400);

    EXPECT_FLOAT_EQ (menu.cornerSize, 10.0f);
    EXPECT_FLOAT_EQ (menu.outlineThickness, 400.0f / 60.0f);
    EXPECT_EQ (menu.contentArea, juce::Rectangle<int> (66, 66, 268, 268));
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (66, 66, 268, 268));

    const juce::Rectangle<int> expected[] = { { 92, 123, 216, 22 }, { 92, 166, 216, 22 },
                                              { 92, 209, 216, 22 }, { 92, 252, 216, 22 } };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (menu.rowBounds[i], expected[i]) << i;
        EXPECT_EQ (rows()[i]->getBounds(), expected[i]) << i;
    }

    EXPECT_EQ (menu.layoutArea, juce::Rectangle<int> (92, 285, 216, 2));
    EXPECT_EQ (menu.backgroundColourEditor.labelBounds, juce::Rectangle<int> (87, 0, 96, 22));
}

TEST_F (CustomThemeMenuTest, InitialDivisorsLeaveNoRoomForRows)
{
    menu.setBounds (0, 0, 400, 400);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (rows()[i]->getBounds(), juce::Rectangle<int> (334, 334, 0, 0)) << i;
}

TEST_F (CustomThemeMenuTest, WithoutTheDimmedRowTheOthersKeepAQuarterEach)
{
    menu.showDimmedRow = false;
    useSettingsPanelDivisors();
    menu.setBounds (0, 0, 400, 400);

    // Rows area (92, 113, 216, 174): a quarter is 43, an eighth 21 off the top and the bottom.
    EXPECT_EQ (menu.backgroundColourEditor.getBounds(), juce::Rectangle<int> (92, 144, 216, 22));
    EXPECT_EQ (menu.textColourEditor.getBounds(), juce::Rectangle<int> (92, 187, 216, 22));
    EXPECT_EQ (menu.accentColourEditor.getBounds(), juce::Rectangle<int> (92, 230, 216, 22));
    EXPECT_EQ (menu.layoutArea, juce::Rectangle<int> (92, 263, 216, 3));

    EXPECT_TRUE (menu.dimmedColourEditor.getBounds().isEmpty());
    EXPECT_EQ (menu.dimmedColourEditor.getWidth(), 0);
    EXPECT_EQ (menu.dimmedColourEditor.getHeight(), 0);
    EXPECT_TRUE (menu.dimmedColourEditor.isVisible());
}

TEST_F (CustomThemeMenuTest, TheHiddenRowHasNoRoomAtAnyLayout)
{
    useSettingsPanelDivisors();
    menu.setBounds (0, 0, 400, 400);
    ASSERT_FALSE (menu.dimmedColourEditor.getBounds().isEmpty());

    // Hidden after a layout that gave it a row, then laid out again and again.
    menu.showDimmedRow = false;

    for (const auto side : { 401, 400, 600, 601 })
    {
        menu.setBounds (0, 0, side, side);
        EXPECT_EQ (menu.dimmedColourEditor.getBounds(), juce::Rectangle<int>()) << side;
        EXPECT_EQ (menu.rowBounds[2], juce::Rectangle<int>()) << side;
    }
}

TEST_F (CustomThemeMenuTest, DivisorsOutOfRangeGiveNoOrBoundedCornersAndOutlines)
{
    // A divisor that is not a positive finite number counts as no length at all; a tiny one as a
    // bounded, finite one.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto side = 400;

    for (const auto divisor : { 0.0f, -0.0f, -40.0f, 1.0e-30f, nan })
    {
        SCOPED_TRACE (divisor);
        menu.cornerDivisor = menu.outlineDivisor = divisor;
        ++side;
        menu.setBounds (0, 0, side, side);

        const auto expected = divisor > 0.0f ? 1.0e6f : 0.0f;
        EXPECT_EQ (menu.cornerSize, expected);
        EXPECT_EQ (menu.outlineThickness, expected);

        EXPECT_FALSE (menu.createComponentSnapshot (menu.getLocalBounds()).isNull());
    }
}

//==============================================================================
TEST_F (CustomThemeMenuTest, OneEditStoresAllFourColoursInOrderThenCallsBackOnce)
{
    useSettingsPanelDivisors();
    menu.setBounds (0, 0, 400, 400);
    menu.backgroundColourEditor.setLabelValue ("ff000000");

    // Every colour is stored by the time the callback runs, which reads them back from the store.
    std::vector<juce::String> storedWhenCalled;
    onChanged = [&]
    {
        ++calls;

        for (auto* key : colourKeys)
            storedWhenCalled.push_back (preferences.getUserSettings()->getValue (key));
    };

    FocusedWindow window (menu);

    ASSERT_TRUE (window.runFocused ([&]
    {
        menu.backgroundColourEditor.setLabelValue ("ff000000");
        menu.customColours.background = juce::Colour (0xff000000);
        calls = 0;
        storedWhenCalled.clear();

        QelmTests::typeInto (menu.backgroundColourEditor.valueLabel, "#1a2b3c");
        QelmTests::pressKey (menu.backgroundColourEditor.valueLabel, juce::KeyPress::returnKey);
    })) << "the edit needs a display whose keyboard focus the test window can keep";

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (menu.customColours.background.getARGB(), 0xff1a2b3cu);
    EXPECT_EQ (storedWhenCalled, (std::vector<juce::String> { "ff1a2b3c", "ffffffff", "ff474747", "ff999999" }));

    // A new file takes its keys in the order they were first written, once the writer has it.
    ASSERT_TRUE (preferences.saveIfNeeded (30000));
    auto xml = juce::parseXML (home.getPreferencesFile());
    ASSERT_NE (xml, nullptr);
    std::vector<juce::String> keysInFile;

    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        keysInFile.push_back (e->getStringAttribute ("name"));

    EXPECT_EQ (keysInFile, (std::vector<juce::String> (std::begin (colourKeys), std::end (colourKeys))));

    // A rejected text stores nothing and calls nothing; focus does not matter to Return.
    calls = 0;
    QelmTests::typeInto (menu.accentColourEditor.valueLabel, "nope");
    QelmTests::pressKey (menu.accentColourEditor.valueLabel, juce::KeyPress::returnKey);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (menu.accentColourEditor.valueLabel.getText(), "#999999");
}

TEST_F (CustomThemeMenuTest, StoresLowerCaseArgbWithoutLeadingZeros)
{
    menu.customColours.text = juce::Colour (0x0a123456);
    menu.customColours.accent = juce::Colour (0xffABCDEF);
    menu.saveCustomColours();

    auto* settings = preferences.getUserSettings();
    EXPECT_EQ (settings->getValue ("custom_theme_background"), "ff000000");
    EXPECT_EQ (settings->getValue ("custom_theme_text"), "a123456");
    EXPECT_EQ (settings->getValue ("custom_theme_dimmed"), "ff474747");
    EXPECT_EQ (settings->getValue ("custom_theme_accent"), "ffabcdef");
    EXPECT_EQ (calls, 1);

    // What is stored reads back as the same colour.
    EXPECT_EQ (juce::Colour::fromString (settings->getValue ("custom_theme_text")).getARGB(), 0x0a123456u);
}

TEST_F (CustomThemeMenuTest, EveryStoredColourReadsBackAsItself)
{
    // Only a fully transparent colour with two-digit red would come out as six digits, which
    // read as opaque; it keeps its alpha digits instead. Everything else is written as before.
    const struct
    {
        juce::uint32 colour;
        const char* stored;
    } cases[] { { 0xff1a2b3c, "ff1a2b3c" }, { 0x0a123456, "a123456" }, { 0x001a2b3c, "001a2b3c" },
                { 0x00012345, "12345" }, { 0x00000000, "0" } };

    for (const auto& c : cases)
    {
        menu.customColours.dimmed = juce::Colour (c.colour);
        menu.saveCustomColours();

        const auto stored = preferences.getUserSettings()->getValue ("custom_theme_dimmed");
        EXPECT_EQ (stored, c.stored);
        EXPECT_EQ (QN::colourFromStoredText (stored).getARGB(), c.colour) << c.stored;
    }
}

TEST_F (CustomThemeMenuTest, PaintsThePanelAndHandsTheTextColourToEveryCaret)
{
    useSettingsPanelDivisors();
    menu.setBounds (0, 0, 400, 400);
    menu.colours.text = juce::Colour (0xff21c4f0);
    menu.fillColour = juce::Colour (0xff101820);

    const auto image = menu.createComponentSnapshot (menu.getLocalBounds());

    for (auto* row : rows())
        EXPECT_EQ (row->textEditorLook.caretColour, menu.colours.text);

    EXPECT_EQ (image.getPixelAt (200, 155), menu.fillColour);        // the panel between two rows
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0xbf);          // the veil
}

// A shown menu inside a shown overlay, as the settings panel holds it; each press goes to the
// component juce::Component::getComponentAt picks for that point of the window.
TEST_F (CustomThemeMenuTest, APressOnTheVeilHidesOnlyTheMenu)
{
    juce::Component window;
    window.setBounds (0, 0, 400, 400);
    window.setVisible (true);

    QN::OverlayPanel outer (6.0f, 6.0f);
    window.addAndMakeVisible (outer);
    outer.setBounds (window.getLocalBounds());
    outer.setInterceptsMouseClicks (true, true);

    outer.addAndMakeVisible (menu);
    menu.setInterceptsMouseClicks (true, true);
    useSettingsPanelDivisors();
    menu.setBounds (outer.getLocalBounds());

    // A row takes its own presses; between two rows the panel keeps the menu open.
    EXPECT_TRUE (menu.textColourEditor.isParentOf (QelmTests::Presses::pressAt (window, { 200.0f, 180.0f })));
    EXPECT_EQ (QelmTests::Presses::pressAt (window, { 200.0f, 155.0f }), &menu);
    EXPECT_TRUE (menu.isVisible());

    EXPECT_EQ (QelmTests::Presses::pressAt (window, { 20.0f, 20.0f }), &menu);
    EXPECT_FALSE (menu.isVisible());
    bool takesClicks = true, childrenTakeClicks = true;
    menu.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (childrenTakeClicks);
    EXPECT_TRUE (outer.isVisible());

    // The next press on the veil reaches the outer overlay, which hides in turn.
    EXPECT_EQ (QelmTests::Presses::pressAt (window, { 20.0f, 20.0f }), &outer);
    EXPECT_FALSE (outer.isVisible());

    outer.removeChildComponent (&menu);
}

} // namespace
