#pragma once

#include "PluginProcessor.h"

//==============================================================================
/** The editor's settings overlay: the version, the theme and refresh-rate lists and the maker's
    logo on a panel over a veil. The two lists store their choice in the user's preferences, the
    theme list also sets the processor's current theme, and the refresh rate is published in `fps`
    for the editor's timer. While the custom theme is chosen a gear in the theme list opens the
    custom-theme menu, a second overlay over this one.

    The stored choices are applied by the lists' asynchronous change notices, so only after the
    constructor has returned and the message loop has run.
*/
class SettingsPanel : public QN::OverlayPanel
{
public:
    SettingsPanel (QELMAudioProcessor& audioProcessor,
                   QN::PreferencesManager& preferences,
                   std::function<void()> onCustomThemeChanged);

    ~SettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The preference keys this panel and its custom-theme menu store. */
    static constexpr const char* themeKey = "theme";
    static constexpr const char* fpsKey = "fps";
    static constexpr std::array<const char*, 4> customColourKeys { "custom_theme_background", "custom_theme_text",
                                                                   "custom_theme_dimmed", "custom_theme_accent" };

    //==============================================================================
    int fps = 60;
    QN::CustomThemeMenu customThemeMenu;

    QELMAudioProcessor& audioProcessor;
    QN::PreferencesManager& preferences;

    std::vector<int> fpsOptions { 30, 60, 144 };

    juce::Rectangle<int> versionLabelArea;
    juce::Rectangle<int> guiLabelArea;
    juce::Rectangle<int> themeBoxArea;
    juce::Rectangle<int> customThemeButtonArea;
    juce::Rectangle<int> fpsLabelArea;
    juce::Rectangle<int> fpsBoxArea;
    juce::Rectangle<int> logoComponentArea;

    // Every look is declared before the widget that uses it, so each widget is destroyed first.
    juce::Label versionLabel;
    QN::SimpleDropdownLook themeBoxLook { QN::SimpleDropdownLook::outlined, juce::Justification::left, true };
    QN::SimpleDropdownLook fpsBoxLook { QN::SimpleDropdownLook::outlined, juce::Justification::left, true };
    juce::ComboBox themeBox;
    juce::ComboBox fpsBox;
    juce::Label guiLabel;
    juce::Label fpsLabel;
    QN::SimplePathButtonLook customThemeButtonLook;
    juce::TextButton customThemeButton;
    QN::QNLogo logo;

private:
    void themeChanged();
    void fpsChanged();
    void showCustomThemeMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
