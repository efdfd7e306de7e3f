#include "EditorTestSupport.h"
#include "PanelTestSupport.h"

using namespace editor_test;

namespace
{
/** Lies over the whole editor and records which part of it the framework paints on screen. */
class PaintProbe : public juce::Component
{
public:
    PaintProbe() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override { painted = painted.getUnion (g.getClipBounds()); }

    juce::Rectangle<int> painted;
};

/** The editor in a real window, as a host shows it. Needs a display. */
class EditorOnScreenTest : public EditorFixture
{
protected:
    void showOnScreen()
    {
        auto& ed = open();

        // Only the meters repaint themselves on a timer; stopped, the rest of the window is
        // painted only when something asks for it.
        ed.stopTimer();
        ed.addAndMakeVisible (probe);
        probe.setBounds (ed.getLocalBounds());
        window = std::make_unique<QelmTests::FocusedWindow> (ed);
        settle();
    }

    ~EditorOnScreenTest() override { window.reset(); }

    /** Lets every pending paint happen, then forgets what was painted. */
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        probe.painted = {};
    }

    /** What the window paints on screen after the change. */
    template <typename Change>
    juce::Rectangle<int> paintedAfter (Change&& change)
    {
        settle();
        change();
        QelmTests::dispatchUntil ([this] { return probe.painted.contains (probe.getLocalBounds()); });
        return probe.painted;
    }

    QELMAudioProcessorEditor& ed() { return dynamic_cast<QELMAudioProcessorEditor&> (*editor); }

    PaintProbe probe;
    std::unique_ptr<QelmTests::FocusedWindow> window;
};
} // namespace

//==============================================================================
TEST_F (EditorOnScreenTest, AClickOnTheBassMonoSwitchReachesItsParameter)
{
    showOnScreen();
    panel_test::MouseDriver mouse (*window);
    auto* bassMono = processor.apvts.getParameter ("bassMono");
    const auto startsOn = bassMono->getValue() > 0.5f;
    const auto centre = ed().getBassMonoButton().getBounds().getCentre();

    mouse.click (centre);
    EXPECT_EQ (bassMono->getValue() > 0.5f, ! startsOn);

    mouse.click (centre);
    EXPECT_EQ (bassMono->getValue() > 0.5f, startsOn);
}

TEST_F (EditorOnScreenTest, BypassAndThemeChangesRepaintTheWholeWindow)
{
    showOnScreen();
    const auto whole = probe.getLocalBounds();
    auto* bypass = processor.apvts.getParameter ("bypassAll");

    EXPECT_EQ (paintedAfter ([&] { bypass->setValueNotifyingHost (1.0f); }), whole);
    EXPECT_EQ (paintedAfter ([&] { bypass->setValueNotifyingHost (0.0f); }), whole);

    // A theme chosen in the open settings, and one applied while they are hidden, as the stored
    // choice is when a new editor's notice arrives.
    auto& settings = ed().getSettingsPanel();
    settings.setVisible (true);
    settings.setInterceptsMouseClicks (true, true);
    EXPECT_EQ (paintedAfter ([&] { settings.themeBox.setSelectedId (3, juce::sendNotificationSync); }), whole);
    EXPECT_EQ (processor.themeManager.currentTheme, 2);

    settings.setVisible (false);
    settings.setInterceptsMouseClicks (false, false);
    EXPECT_EQ (paintedAfter ([&] { settings.themeBox.setSelectedId (5, juce::sendNotificationSync); }), whole);
    EXPECT_EQ (processor.themeManager.currentTheme, 4);
}
