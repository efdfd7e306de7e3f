#pragma once

namespace QN
{

/** The colour themes the editor paints with, in display order; the last one is the user's own. */
class ThemeManager
{
public:
    struct Theme
    {
        juce::String name;
        juce::Colour background;
        juce::Colour text;
        juce::Colour dimmed;
        juce::Colour accent;
    };

    ThemeManager();

    /** The theme at currentTheme, which every writer keeps within the list. */
    Theme& getCurrentTheme() { return themes[(size_t) currentTheme]; }
    const Theme& getCurrentTheme() const { return themes[(size_t) currentTheme]; }

    int currentTheme = 0;
    std::vector<Theme> themes;
};

} // namespace QN
