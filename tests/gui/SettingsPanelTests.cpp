/*
 * Tests a SettingsPanel built on a real processor and on a preferences store kept in a temporary
 * folder. They check the panel's child order and starting widget state, and its layout at two
 * sizes and at degenerate ones. They check that stored theme and frame-rate choices take effect
 * only once the queued change notices are delivered, and that they are written back. They also
 * cover how presses on the gear and on the veil open and close the overlays, and that each paint
 * takes its colours from the current theme.
 */
#include "PanelTestSupport.h"
#include "SettingsPanel.h"

namespace
{
using namespace panel_test;
using Rect = juce::Rectangle<int>;

// Members are built in order: files creates its folder before preferences opens a store in it.
// They are destroyed in reverse, so the folder is deleted only after the store is gone.
class SettingsPanelTest : public testing::Test
{
protected:
    std::unique_ptr<SettingsPanel> makePanel()
    {
        // The third argument is the panel's custom-theme callback; here it only counts its calls
        // in customThemeCalls.
        return std::make_unique<SettingsPanel> (processor, *preferences, [this] { ++customThemeCalls; });
    }

    void store (const char* key, const char* value)
    {
        // A null value writes nothing, which leaves the key absent, as in the no-entry case.
        if (value != nullptr)
            preferences->getUserSettings()->setValue (key, value);
    }

    static void show (SettingsPanel& panel)
    {
        // Tests that press or hit-test need the panel visible and taking clicks for itself and its
        // children, which isShownAndClickable checks.
        panel.setVisible (true);
        panel.setInterceptsMouseClicks (true, true);
    }

    TemporaryPreferences files;
    std::unique_ptr<QN::PreferencesManager> preferences = files.open();
    QELMAudioProcessor processor;
    int customThemeCalls = 0;
};
} // namespace

//==============================================================================
TEST_F (SettingsPanelTest, BuildsItsChildrenFromBottomToTop)
{
    auto panel = makePanel();
    auto& p = *panel;

    // Child 0 is the bottom of the z-order, so the custom theme menu, added last, lies over every
    // other child.
    const std::vector<juce::Component*> expected { &p.versionLabel, &p.themeBox, &p.guiLabel, &p.fpsBox,
                                                   &p.fpsLabel, &p.customThemeButton, &p.logo, &p.customThemeMenu };
    ASSERT_EQ (p.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (p.getChildComponent ((int) i), expected[i]) << i;

    // The labels start in the text colour of the theme current at construction.
    const auto text = processor.themeManager.getCurrentTheme().text;
    const struct { juce::Label* label; const char* text; juce::Justification justification; } labels[] = {
        { &p.versionLabel, "v1.0.1", juce::Justification::centred },
        { &p.guiLabel, "GUI", juce::Justification::centredLeft },
        { &p.fpsLabel, "FPS", juce::Justification::centredLeft },
    };

    for (const auto& l : labels)
    {
        EXPECT_EQ (l.label->getText(), l.text);
        EXPECT_EQ (l.label->getJustificationType(), l.justification);
        EXPECT_EQ (l.label->findColour (juce::Label::textColourId), text);
        EXPECT_TRUE (l.label->isVisible());
    }

    const auto& themes = processor.themeManager.themes;
    // Item ids run from 1 because a ComboBox treats id 0 as no selection; theme index i is
    // therefore id i + 1.
    ASSERT_EQ (p.themeBox.getNumItems(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (p.themeBox.getItemText (i), themes[(size_t) i].name);
        EXPECT_EQ (p.themeBox.getItemId (i), i + 1);
    }

    EXPECT_EQ (p.fpsOptions, (std::vector<int> { 30, 60, 144 }));
    ASSERT_EQ (p.fpsBox.getNumItems(), 3);
    // The fps ids follow the same scheme: 1 → 30, 2 → 60, 3 → 144.
    const char* rates[] = { "30", "60", "144" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (p.fpsBox.getItemText (i), rates[i]);
        EXPECT_EQ (p.fpsBox.getItemId (i), i + 1);
    }

    // Each widget has its own look; both lists start outlined, left-aligned, with arrows.
    EXPECT_EQ (&p.themeBox.getLookAndFeel(), &p.themeBoxLook);
    EXPECT_EQ (&p.fpsBox.getLookAndFeel(), &p.fpsBoxLook);
    EXPECT_EQ (&p.customThemeButton.getLookAndFeel(), &p.customThemeButtonLook);

    for (auto* look : { &p.themeBoxLook, &p.fpsBoxLook })
    {
        EXPECT_EQ (look->style, QN::SimpleDropdownLook::outlined);
        EXPECT_EQ (look->justification, juce::Justification (juce::Justification::left));
        EXPECT_TRUE (look->showArrows);
    }

    juce::Path gear;
    gear.loadPathFromData (QN::PathDatas::settingsButton, sizeof (QN::PathDatas::settingsButton));
    // The gear look's icon is compared by bounds with a path loaded from the same settingsButton
    // data.
    EXPECT_EQ (p.customThemeButtonLook.icon.getBounds(), gear.getBounds());
    EXPECT_TRUE (p.customThemeButton.getButtonText().isEmpty());

    // Both the gear and the menu start hidden and let presses through.
    for (juce::Component* c : { (juce::Component*) &p.customThemeButton, (juce::Component*) &p.customThemeMenu })
    {
        // Both flags start true, so the expectations below prove that the call wrote false into
        // them.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (c->isVisible());
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }

    EXPECT_EQ (p.widthDivisor, 6.0f);
    EXPECT_EQ (p.heightDivisor, 6.0f);
    EXPECT_EQ (p.customThemeMenu.widthDivisor, 6.0f);
    EXPECT_EQ (p.customThemeMenu.heightDivisor, 6.0f);
    EXPECT_EQ (p.customThemeMenu.cornerDivisor, 40.0f);
    EXPECT_EQ (p.customThemeMenu.outlineDivisor, 60.0f);
    EXPECT_TRUE (p.customThemeMenu.showDimmedRow);
    EXPECT_FLOAT_EQ (p.customThemeMenu.font.getHeight(), 20.0f);
    EXPECT_EQ (&p.customThemeMenu.preferences, preferences.get());

    // The callback reaches the menu, which calls it after every stored edit.
    p.customThemeMenu.onCustomThemeChanged();
    // Calling the menu's stored callback bumps the fixture's counter, which shows the panel handed
    // its own callback on to the menu.
    EXPECT_EQ (customThemeCalls, 1);

    // The update link carries product tag Plugin-QELM and version 1.0.1, the same version the
    // label shows.
    EXPECT_EQ (p.logo.updateLink.getURL().toString (true),
               juce::String (QN::makerSiteAddress) + "/plugin-version-check/?product-tag=Plugin-QELM&product-version=1.0.1");
    // 60 is the starting rate before any stored choice is applied.
    EXPECT_EQ (p.fps, 60);
}

//==============================================================================
TEST_F (SettingsPanelTest, LaysOutRowsGearAndLogo)
{
    struct Case
    {
        int w, h;
        float corner, outline;
        Rect panelBounds, version;
        float versionFont, captionFont;
        Rect gui, fps, themeBox, fpsBox;
        float boxFont;
        Rect gear, logo, contentAfter;
        int menuLayoutX;
    };

    // In the first case the panel face is inset by 400 / 6 ≈ 66 on each side, leaving 268. The
    // rows are taken from its top: version 268 / 4 = 67, then GUI 38 and FPS 38. That leaves
    // content from y = 66 + 67 + 38 + 38 = 209, 125 high. Corner and outline are 400 / 40 and 400
    // / 60. In the second case they are 201 / 40 = 5.025 and 201 / 60 = 3.35.
    const Case cases[] = {
        { 400, 400, 10.0f, 6.667f, { 66, 66, 268, 268 }, { 66, 66, 268, 67 }, 33.5f, 24.516f,
          { 88, 133, 76, 38 }, { 88, 171, 76, 38 }, { 160, 137, 147, 30 }, { 160, 175, 147, 30 }, 23.077f,
          { 281, 143, 18, 18 }, { 99, 226, 202, 91 }, { 66, 209, 268, 125 }, 92 },
        { 200, 201, 5.025f, 3.35f, { 33, 33, 134, 135 }, { 33, 33, 134, 33 }, 16.5f, 12.258f,
          { 44, 66, 38, 19 }, { 44, 85, 38, 19 }, { 80, 68, 74, 15 }, { 80, 87, 74, 15 }, 11.538f,
          { 141, 71, 9, 9 }, { 49, 113, 102, 46 }, { 33, 104, 134, 64 }, 46 },
    };

    auto panel = makePanel();
    auto& p = *panel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        p.setBounds (0, 0, c.w, c.h);

        // The fonts follow the row heights: version 67 / 2 = 33.5, captions 38 / 1.55 ≈ 24.516,
        // boxes 30 / 1.3 ≈ 23.077.
        EXPECT_NEAR (p.cornerSize, c.corner, 0.001f);
        EXPECT_NEAR (p.outlineThickness, c.outline, 0.001f);
        EXPECT_EQ (p.panelBounds, c.panelBounds);
        EXPECT_EQ (p.contentArea, c.contentAfter);

        const std::pair<Rect, juce::Component*> placed[] = {
            { c.version, &p.versionLabel }, { c.gui, &p.guiLabel }, { c.fps, &p.fpsLabel },
            { c.themeBox, &p.themeBox }, { c.fpsBox, &p.fpsBox }, { c.gear, &p.customThemeButton },
            { c.logo, &p.logo },
        };
        // The panel's stored areas must agree both with the expected rectangles and with the
        // bounds actually given to each child.
        const Rect areas[] = { p.versionLabelArea, p.guiLabelArea, p.fpsLabelArea, p.themeBoxArea,
                               p.fpsBoxArea, p.customThemeButtonArea, p.logoComponentArea };

        for (size_t i = 0; i < std::size (placed); ++i)
        {
            EXPECT_EQ (areas[i], placed[i].first) << i;
            EXPECT_EQ (placed[i].second->getBounds(), placed[i].first) << i;
        }

        EXPECT_NEAR (p.versionLabel.getFont().getHeight(), c.versionFont, 0.001f);
        EXPECT_NEAR (p.guiLabel.getFont().getHeight(), c.captionFont, 0.001f);
        EXPECT_NEAR (p.fpsLabel.getFont().getHeight(), c.captionFont, 0.001f);

        for (auto* look : { &p.themeBoxLook, &p.fpsBoxLook })
        {
            EXPECT_EQ (look->arrowWidthDivisor, 3.0f);
            EXPECT_EQ (look->arrowHeightDivisor, 1.0f);
            EXPECT_EQ (look->arrowAreaDivisor, 4.2f);
            EXPECT_EQ (look->outlineDivisor, 8.0f);
            EXPECT_EQ (look->cornerDivisor, 5.0f);
            EXPECT_EQ (look->textMarginDivisor, 15.0f);
            EXPECT_EQ (look->textIndentDivisor, 15.0f);
            EXPECT_NEAR (look->boxFont.getHeight(), c.boxFont, 0.001f);
            EXPECT_NEAR (look->itemFont.getHeight(), c.boxFont, 0.001f);
        }

        // The menu covers the whole panel and was laid out with its divisors already set.
        EXPECT_EQ (p.customThemeMenu.getBounds(), Rect (0, 0, c.w, c.h));
        EXPECT_EQ (p.customThemeMenu.marginXDivisor, 10.0f);
        EXPECT_EQ (p.customThemeMenu.marginYDivisor, 5.7f);
        EXPECT_EQ (p.customThemeMenu.rowGapDivisor, 2.0f);
        // menuLayoutX comes to about the panel face's x plus its width over marginXDivisor: 66 +
        // 268 / 10 → 92, and 33 + 134 / 10 → 46.
        EXPECT_EQ (p.customThemeMenu.layoutArea.getX(), c.menuLayoutX);

        for (auto* row : { &p.customThemeMenu.backgroundColourEditor, &p.customThemeMenu.textColourEditor,
                           &p.customThemeMenu.dimmedColourEditor, &p.customThemeMenu.accentColourEditor })
            EXPECT_EQ (row->fontHeightDivisor, 1.2f);

        EXPECT_EQ (p.logo.leftLinkDivisor, 2.5f);
        EXPECT_EQ (p.logo.separatorInsetDivisor, 6.5f);

        // The gear lies inside the theme box, over the end where its arrows are drawn.
        EXPECT_TRUE (p.themeBoxArea.contains (p.customThemeButtonArea));
        EXPECT_GT (p.customThemeButtonArea.getCentreX(), p.themeBoxArea.getCentreX());
    }
}

TEST_F (SettingsPanelTest, TinyPanelsGiveNoNegativeSizes)
{
    auto panel = makePanel();
    auto& p = *panel;

    // Zero, one-pixel and lopsided sizes, where truncated insets and row splits could otherwise go
    // below zero.
    for (const auto& [w, h] : { std::pair (0, 0), std::pair (1, 1), std::pair (7, 3), std::pair (3, 40), std::pair (60, 5) })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        p.setBounds (0, 0, w, h);

        for (const auto& r : { p.panelBounds, p.contentArea, p.versionLabelArea, p.guiLabelArea, p.themeBoxArea,
                               p.customThemeButtonArea, p.fpsLabelArea, p.fpsBoxArea, p.logoComponentArea })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }

        show (p);
        render (p); // must not trip over empty areas
    }
}

//==============================================================================
TEST_F (SettingsPanelTest, AppliesTheStoredChoicesOnlyWhenTheNoticesArrive)
{
    struct Case
    {
        const char* storedTheme; // nullptr: no entry
        const char* storedFps;
        int theme, fps; // after the notices
        const char* themeText;
        const char* fpsText;
        const char* savedTheme;
        const char* savedFps;
    };

    // A theme index that differs from every applied outcome, so an untouched theme stays visible
    // as 3.
    constexpr int themeBefore = 3;

    // Stored ids map to index id − 1 for themes, and to 30, 60 or 144 for fps ids 1, 2 or 3. With
    // no entries the defaults, theme id 1 and fps id 2, are written back.
    const Case cases[] = {
        { nullptr, nullptr, 0, 60, "Default", "60", "1", "2" },
        { "11", "3", 10, 144, "Custom", "144", "11", "3" },
        { "5", "1", 4, 30, "Mellow", "30", "5", "1" },
        // Ids that name no item leave the text empty; the handlers store 0 and change nothing.
        { "12", "7", themeBefore, 60, "", "", "0", "0" },
        { "-2", "4", themeBefore, 60, "", "", "0", "0" },
        // An id of 0 sends no notice, so nothing is rewritten.
        { "0", "abc", themeBefore, 60, "", "", "0", "abc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedTheme) + " / " + juce::String (c.storedFps));

        // Each case gets its own files, so entries stored by one case cannot reach the next.
        TemporaryPreferences caseFiles;
        preferences = caseFiles.open();
        store ("theme", c.storedTheme);
        store ("fps", c.storedFps);
        processor.themeManager.currentTheme = themeBefore;

        auto panel = makePanel();
        auto& p = *panel;
        p.setBounds (0, 0, 400, 400);
        show (p);

        // Constructing the panel with stored choices changes nothing yet: the selections only post
        // notices.
        EXPECT_EQ (processor.themeManager.currentTheme, themeBefore);
        EXPECT_EQ (p.fps, 60);

        // The queued combo box notices run here, applying and saving the choices.
        deliverPendingMessages();

        EXPECT_EQ (processor.themeManager.currentTheme, c.theme);
        EXPECT_EQ (p.fps, c.fps);
        EXPECT_EQ (p.themeBox.getText(), c.themeText);
        EXPECT_EQ (p.fpsBox.getText(), c.fpsText);
        EXPECT_EQ (caseFiles.savedValue ("theme", *preferences), c.savedTheme);
        EXPECT_EQ (caseFiles.savedValue ("fps", *preferences), c.savedFps);

        // Only the custom theme shows the gear, in place of the arrows, and lets it take presses.
        const auto custom = c.theme == 10;
        EXPECT_EQ (p.themeBoxLook.showArrows, ! custom);
        EXPECT_EQ (isShownAndClickable (p.customThemeButton), custom);
        // At the gear's centre, a hit lands on the gear when the theme is custom, and otherwise on
        // the theme box's inner label.
        auto* hit = p.getComponentAt (p.customThemeButtonArea.getCentre());
        EXPECT_EQ (hit == &p.customThemeButton, custom);
        EXPECT_EQ (p.themeBox.isParentOf (hit), ! custom); // the box's own text label

        // The panel refers to the store, so it goes first. The store is then swapped back before
        // caseFiles deletes its folder at the end of the iteration.
        panel.reset();
        preferences = files.open();
    }
}

TEST_F (SettingsPanelTest, LaterChoicesAreStoredAndApplied)
{
    auto panel = makePanel();
    auto& p = *panel;
    p.setBounds (0, 0, 400, 400);
    deliverPendingMessages();

    struct Step
    {
        juce::ComboBox* box;
        int id;
        int theme, fps;
        bool gear;
    };

    // Each step's id maps as in the previous test: theme id 11 → index 10 (custom), 8 → 7, 1 → 0;
    // fps id 3 → 144, 1 → 30. The gear shows only while the custom theme is chosen.
    const Step steps[] = {
        { &p.themeBox, 11, 10, 60, true },
        { &p.fpsBox, 3, 10, 144, true },
        { &p.themeBox, 8, 7, 144, false },
        { &p.fpsBox, 1, 7, 30, false },
        { &p.themeBox, 11, 10, 30, true },
        { &p.themeBox, 1, 0, 30, false },
    };

    for (const auto& s : steps)
    {
        const auto key = s.box == &p.themeBox ? "theme" : "fps";
        SCOPED_TRACE (juce::String (key) + " " + juce::String (s.id));

        // With an asynchronous notification nothing is applied or stored until the message queue
        // is run below.
        s.box->setSelectedId (s.id, juce::sendNotificationAsync);
        deliverPendingMessages();

        EXPECT_EQ (processor.themeManager.currentTheme, s.theme);
        EXPECT_EQ (p.fps, s.fps);
        // savedValue waits for the fixture's store to save, then reads the key from a second store
        // on the same files.
        EXPECT_EQ (files.savedValue (key, *preferences), juce::String (s.id));
        EXPECT_EQ (p.customThemeButton.isVisible(), s.gear);
        EXPECT_EQ (p.themeBoxLook.showArrows, ! s.gear);
    }
}

//==============================================================================
TEST_F (SettingsPanelTest, GearOpensTheMenuAndPressesOutsideCloseOneOverlayAtATime)
{
    // Theme id 11 is the custom theme, so the gear becomes visible once the notices run.
    store ("theme", "11");
    auto panel = makePanel();
    auto& p = *panel;
    p.setBounds (0, 0, 400, 400);
    show (p);
    deliverPendingMessages();
    ASSERT_TRUE (isShownAndClickable (p.customThemeButton));

    // triggerClick posts the click, so the menu opens only after messages are delivered.
    p.customThemeButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (isShownAndClickable (p.customThemeMenu));

    // A press on the menu's own panel keeps both overlays.
    EXPECT_EQ (pressAt (p, { 200.0f, 200.0f }), &p.customThemeMenu);
    EXPECT_TRUE (isShownAndClickable (p.customThemeMenu));

    // The first press on the veil closes only the menu, the second the settings panel.
    EXPECT_EQ (pressAt (p, { 10.0f, 10.0f }), &p.customThemeMenu);
    EXPECT_FALSE (p.customThemeMenu.isVisible());
    EXPECT_TRUE (isShownAndClickable (p));

    // With the menu hidden, a second press outside the face reaches the panel itself, which then
    // hides.
    EXPECT_EQ (pressAt (p, { 10.0f, 390.0f }), &p);
    EXPECT_FALSE (p.isVisible());
}

//==============================================================================
TEST_F (SettingsPanelTest, EveryPaintTakesTheColoursOfTheCurrentTheme)
{
    usePureCustomTheme (processor);
    auto panel = makePanel();
    auto& p = *panel;
    p.setBounds (0, 0, 400, 400);
    show (p);

    // The pure custom theme, a light theme and the custom theme again: each paint follows the index.
    for (const auto index : { 10, 2, 10 })
    {
        SCOPED_TRACE (index);
        processor.themeManager.currentTheme = index;
        const auto& t = processor.themeManager.themes[(size_t) index];

        const auto image = render (p);

        EXPECT_EQ (p.fillColour, t.background);
        EXPECT_EQ (p.outlineColour, t.dimmed);
        EXPECT_EQ (p.versionLabel.findColour (juce::Label::textColourId), t.dimmed);
        EXPECT_EQ (p.guiLabel.findColour (juce::Label::textColourId), t.text);
        EXPECT_EQ (p.fpsLabel.findColour (juce::Label::textColourId), t.text);
        EXPECT_EQ (p.logo.textColour, t.text);
        EXPECT_EQ (p.logo.logoColour, t.accent);

        for (auto* look : { &p.themeBoxLook, &p.fpsBoxLook })
        {
            EXPECT_EQ (look->backgroundColour, t.background);
            EXPECT_EQ (look->foregroundColour, t.text);
        }

        const auto& menu = p.customThemeMenu;
        EXPECT_EQ (menu.fillColour, t.background);
        EXPECT_EQ (menu.outlineColour, t.dimmed);
        EXPECT_EQ (menu.colours.background, t.background);
        EXPECT_EQ (menu.colours.text, t.text);
        EXPECT_EQ (menu.colours.dimmed, t.dimmed);
        EXPECT_EQ (menu.colours.accent, t.accent);

        const auto& gear = p.customThemeButtonLook;
        EXPECT_EQ (gear.iconColour[0], t.text);
        EXPECT_EQ (gear.iconColour[1], t.accent);
        // These gear colours are fixed and do not follow the theme.
        EXPECT_EQ (gear.outlineColour, juce::Colour (0xff292929));
        EXPECT_EQ (gear.backgroundColour[0], juce::Colour (0xffbebebe));
        EXPECT_EQ (gear.backgroundColour[1], juce::Colour (0xfff24f4f));

        // Veil, panel face below the logo and the panel's bottom edge.
        EXPECT_TRUE (near (image.getPixelAt (3, 3), juce::Colour (0xbf292929))) << image.getPixelAt (3, 3).toString();
        // (80, 322) lies inside the face, which ends at 334, and below the logo, which ends at
        // 317. (200, 334) lies on the face's bottom edge, where the outline is drawn.
        EXPECT_TRUE (near (image.getPixelAt (80, 322), t.background));
        EXPECT_TRUE (near (image.getPixelAt (200, 334), t.dimmed));

        // The captions are drawn in the text colour of this very paint.
        EXPECT_FALSE (inkOf (image, t.text, p.guiLabelArea).isEmpty());
        EXPECT_FALSE (inkOf (image, t.dimmed, p.versionLabelArea).isEmpty());
    }
}
