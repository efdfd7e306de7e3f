/*
 * The plug-in editor builds its panels around one preferences store and one LineWidths pair. It
 * keeps its window square, within minimumSide and maximumSide, and stores the width on every
 * resize. resized() sets the stroke width before placing the children. A timer repaints the scope
 * and the correlation strip, prepares the scope once the processor is ready, and follows the
 * settings panel's refresh rate. The custom theme is the processor's last theme, refilled from
 * stored colour texts at start and on the settings panel's callback. While bypassAll is on, a veil
 * and the bypass icon are painted over everything.
 */
#include "PluginEditor.h"

namespace
{
    const char* const widthKey = "width";
    constexpr int defaultWidth = 400;

    // Read back when nothing is stored yet, in the order of the menu's colour keys.
    const char* const customColourDefaults[] { "ff000000", "ffFFFFFF", "ff474747", "ff999999" };

    /** Every key the editor and its panels store; the custom colours are one set, saved together. */
    QN::PreferencesManager::Keys preferenceKeys()
    {
        // The colour keys go into both lists: once among the editor's own keys, and once as a
        // single set saved together.
        const auto& colours = SettingsPanel::customColourKeys;
        const juce::StringArray colourSet (colours.data(), (int) colours.size());

        juce::StringArray own { widthKey, SettingsPanel::themeKey, SettingsPanel::fpsKey };
        own.addArray (colourSet);
        return { own, { colourSet } };
    }
} // namespace

//==============================================================================
QELMAudioProcessorEditor::QELMAudioProcessorEditor (QELMAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      preferences ("QELM", preferenceKeys()),
      topBar (p, preferences, settingsPanel, lineWidths),
      midSettings (p, SideSettings::Type::mid, vectorscope, lineWidths),
      sideSettings (p, SideSettings::Type::side, vectorscope, lineWidths),
      vectorscope (p, lineWidths),
      correlometer (p, lineWidths),
      bassMonoLook (p, lineWidths),
      settingsPanel (p, preferences, [this] { updateCustomTheme(); }),
      bypassAttachment (*p.apvts.getParameter ("bypassAll"),
                        [this] (float value)
                        {
                            // Any non-zero value of the bypass parameter counts as bypassed. The
                            // repaint brings the veil from paintOverChildren in or out.
                            bypassed = value != 0.0f;
                            repaint();
                        },
                        nullptr)
{
    setResizable (true, true);

    if (auto* limits = getConstrainer())
    {
        // An aspect ratio of 1 keeps the window square while the user drags, so the width and
        // height limits move together.
        limits->setFixedAspectRatio (1.0);
        limits->setMinimumWidth (200);
        limits->setMaximumWidth (maximumSide);
        limits->setMinimumHeight (minimumSide);
    }

    // A hand-edited size could ask for a window no screen or memory can hold, so the stored
    // width is kept within the sizes the user can drag to.
    const auto storedWidth = preferences.getUserSettings()->getIntValue (widthKey, defaultWidth);
    // jlimit clamps, for example, a stored 100000 to maximumSide and a stored 0 to minimumSide
    // before setSize.
    const auto side = juce::jlimit (minimumSide, maximumSide, storedWidth);
    setSize (side, side);

    startTimerHz (refreshRate);

    addAndMakeVisible (vectorscope);
    addAndMakeVisible (correlometer);
    addAndMakeVisible (midSettings);
    addAndMakeVisible (sideSettings);

    // Attaching the button to the "bassMono" parameter keeps its toggle state and the parameter in
    // step in both directions.
    bassMonoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.apvts, "bassMono", bassMonoButton);
    bassMonoButton.setLookAndFeel (&bassMonoLook);
    addAndMakeVisible (bassMonoButton);

    addAndMakeVisible (topBar);

    addAndMakeVisible (settingsPanel);
    // The settings panel is added last so that it sits above the other children. It starts hidden
    // and passes clicks through.
    settingsPanel.setVisible (false);
    settingsPanel.setInterceptsMouseClicks (false, false);

    // sendInitialUpdate runs the callback once with the current value, so bypassed is correct
    // before the first paint.
    bypassAttachment.sendInitialUpdate();

    // The rows show the colour digits and drop the first two, the alpha ones. Stored text
    // drops leading zeros, so it is made of the opaque colour, whose alpha always has two.
    const auto rowText = [] (juce::Colour c)
    {
        return QN::storedColourText (c.withAlpha ((juce::uint8) 0xff));
    };

    // updateCustomTheme fills the processor's custom theme and returns the same four colours,
    // which seed the menu and its rows.
    auto& menu = settingsPanel.customThemeMenu;
    menu.customColours = updateCustomTheme();
    menu.backgroundColourEditor.setLabelValue (rowText (menu.customColours.background));
    menu.textColourEditor.setLabelValue (rowText (menu.customColours.text));
    menu.dimmedColourEditor.setLabelValue (rowText (menu.customColours.dimmed));
    menu.accentColourEditor.setLabelValue (rowText (menu.customColours.accent));
}

QELMAudioProcessorEditor::~QELMAudioProcessorEditor()
{
    // The button is detached from its look here, before the members are destroyed, so it never
    // refers to a look that is gone.
    bassMonoButton.setLookAndFeel (nullptr);
}

//==============================================================================
void QELMAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (audioProcessor.themeManager.getCurrentTheme().background);
}

void QELMAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (! bypassed)
        return;

    const auto& theme = audioProcessor.themeManager.getCurrentTheme();
    // A half-opaque background over all the children dims the whole editor while bypassed.
    g.fillAll (theme.background.withAlpha ((juce::uint8) 0x80));

    // A copy of the top bar's icon is fitted into the bypass button's bounds, shifted from the top
    // bar's coordinates into the editor's.
    auto icon = topBar.bypassIconPath;
    const auto target = topBar.bypassButtonBounds.translated (topBar.getX(), topBar.getY()).toFloat();
    const auto iconBounds = icon.getBounds();

    // Scaling is skipped when either box is empty, since fitting to or from zero size has no
    // finite scale; the icon is then filled as it stands.
    if (target.getWidth() > 0.0f && target.getHeight() > 0.0f
        && iconBounds.getWidth() > 0.0f && iconBounds.getHeight() > 0.0f)
    {
        icon.applyTransform (icon.getTransformToScaleToFit (target, true, juce::Justification::centred));
    }

    g.setColour (theme.dimmed);
    g.fillPath (icon);
}

void QELMAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    workArea = { 0, 0, w, h };

    // Each resize stores the width, so a new editor opens at the last size.
    preferences.getUserSettings()->setValue (widthKey, w);
    preferences.saveIfNeeded();

    settingsPanel.setBounds (0, 0, w, h);

    // The stroke width is set before any child's setBounds below, because their layouts and looks
    // read this pair.
    lineWidths.set ((float) h / 100.0f);

    topBarBounds = workArea.removeFromTop ((int) ((float) h / 6.0f));

    const auto rest = workArea.getHeight();
    correlometerBounds = workArea.removeFromBottom ((int) ((float) rest / 9.0f));
    correlometerBounds = correlometerBounds.reduced (0, (int) ((float) correlometerBounds.getHeight() / 10.0f));

    const auto margin = (int) ((float) w / 30.0f);
    topBarBounds = topBarBounds.reduced (2 * margin, margin / 4);

    const auto rest2 = workArea.getHeight();
    // For positive heights, h / 1.2 is always the smaller value. At 600×600 the top bar takes 100
    // and the strip takes 55, reduced to 45 high. That leaves 445, so the scope is 370 square at x
    // = 115, and each column is 240 wide less a 20 margin.
    const auto side = (int) juce::jmin ((float) rest2, (float) rest2 / 1.2f);
    vectorscopeBounds = { (w - side) / 2, workArea.getY(), side, side };

    const auto columnWidth = (int) ((float) w / 2.5f);
    midBounds = workArea.removeFromLeft (columnWidth);
    sideBounds = workArea.removeFromRight (columnWidth);
    midBounds.removeFromLeft (margin);
    sideBounds.removeFromRight (margin);

    // The bass-mono button takes what is left between the columns below the scope. It is narrowed
    // by a twelfth of that width on each side and loses its top fifth.
    workArea.removeFromTop (side);
    bassMonoBounds = workArea.reduced ((int) ((float) workArea.getWidth() / 12.0f), 0);
    bassMonoBounds.removeFromTop ((int) ((float) bassMonoBounds.getHeight() / 5.0f));

    vectorscope.setBounds (vectorscopeBounds);
    correlometer.setBounds (correlometerBounds);
    midSettings.setBounds (midBounds);
    sideSettings.setBounds (sideBounds);
    bassMonoButton.setBounds (bassMonoBounds);
    topBar.setBounds (topBarBounds);
}

//==============================================================================
void QELMAudioProcessorEditor::timerCallback()
{
    // The scope is prepared once, on the first tick after the processor sets readyForEditor; later
    // rate changes re-prepare it below.
    if (! scopeInitialised && audioProcessor.readyForEditor.load())
    {
        scopeInitialised = true;
        vectorscope.prepare (refreshRate);
    }

    vectorscope.repaint();
    correlometer.repaint();

    // The settings panel's fps is polled on each tick. A change re-prepares the scope at the new
    // rate and restarts the timer with it.
    if (settingsPanel.fps != refreshRate)
    {
        refreshRate = settingsPanel.fps;
        vectorscope.prepare (refreshRate);
        startTimerHz (refreshRate);
    }
}

QN::CustomThemeMenu::ColourSet QELMAudioProcessorEditor::updateCustomTheme()
{
    std::array<juce::Colour, 4> colours;

    // Each of the four keys falls back to its default text when nothing is stored, in the order
    // background, text, dimmed, accent.
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const auto text = preferences.getUserSettings()->getValue (SettingsPanel::customColourKeys[i],
                                                                   customColourDefaults[i]);
        colours[i] = QN::colourFromStoredText (text);
    }

    // The custom theme is the last entry in the processor's theme list, so that list must not be
    // empty here.
    auto& custom = audioProcessor.themeManager.themes.back();
    custom.background = colours[0];
    custom.text = colours[1];
    custom.dimmed = colours[2];
    custom.accent = colours[3];

    // Repainting shows the new colours at once when the custom theme is the current one.
    repaint();

    return { colours[0], colours[1], colours[2], colours[3] };
}
