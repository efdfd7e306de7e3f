/*
 * Checks QN::ThemeManager's built-in theme list against a literal table, and how each
 * QELMAudioProcessor's manager picks its current theme by index. The tests change the public
 * themes vector and currentTheme directly. getCurrentTheme is expected to reflect those changes,
 * so the theme it returns is read from the list.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
// Colours are stored as raw ARGB words so the table can be constexpr and compared with getARGB.
struct ThemeRow
{
    const char* name;
    juce::uint32 background, text, dimmed, accent;
};

// Order matters: row i is compared with themes[i]. Custom is the last row, index 10.
constexpr ThemeRow expectedThemes[] = {
    { "Default",  0xff222222, 0xffdaddd8, 0xff414141, 0xff8fb339 },
    { "Refined",  0xff2e2d4d, 0xfff7f0f5, 0xff23223b, 0xffcb48b7 },
    { "Mint",     0xfff8ffe5, 0xff07393c, 0xffdde5c7, 0xff06d6a0 },
    { "Coastal",  0xffd3d4d9, 0xff252627, 0xffb4b5b8, 0xff4b88a2 },
    { "Mellow",   0xffffffff, 0xff424b54, 0xffe5e5e5, 0xffe2b4bd },
    { "Papaya",   0xffe07a5f, 0xfff4f1de, 0xffcc6f56, 0xff3d405b },
    { "Field",    0xffede580, 0xff30332e, 0xffd8d074, 0xffa4af69 },
    { "Nightsky", 0xff000000, 0xfff3efe0, 0xff1b1b1b, 0xff746f72 },
    { "Cream",    0xfffcecc9, 0xff1c2321, 0xffe4d5b5, 0xfff93943 },
    { "Quarnel",  0xff292929, 0xfff1f1f1, 0xff5f5b57, 0xffe3a74d },
    { "Custom",   0xff000000, 0xffffffff, 0xff474747, 0xff999999 },
};

// On failure, each colour check is labelled with the theme's name.
void expectTheme (const QN::ThemeManager::Theme& theme, const ThemeRow& row)
{
    EXPECT_EQ (theme.name, row.name);
    EXPECT_EQ (theme.background.getARGB(), row.background) << row.name;
    EXPECT_EQ (theme.text.getARGB(), row.text) << row.name;
    EXPECT_EQ (theme.dimmed.getARGB(), row.dimmed) << row.name;
    EXPECT_EQ (theme.accent.getARGB(), row.accent) << row.name;
}
} // namespace

TEST (ThemeManager, HoldsTheElevenThemesInDisplayOrder)
{
    QN::ThemeManager manager;

    // ASSERT ends the test on a size mismatch, so the loop never indexes past either array.
    ASSERT_EQ (manager.themes.size(), std::size (expectedThemes));

    for (size_t i = 0; i < manager.themes.size(); ++i)
        expectTheme (manager.themes[i], expectedThemes[i]);
}

TEST (ThemeManager, FreshProcessorStartsOnDefault)
{
    QELMAudioProcessor processor;

    EXPECT_EQ (processor.themeManager.currentTheme, 0);
    expectTheme (processor.themeManager.getCurrentTheme(), expectedThemes[0]);
}

TEST (ThemeManager, LastIndexGivesTheCustomThemeAndItsEdits)
{
    QELMAudioProcessor processor;
    auto& manager = processor.themeManager;

    // 10 is the last index of the eleven themes, which is Custom.
    manager.currentTheme = 10;
    expectTheme (manager.getCurrentTheme(), expectedThemes[10]);

    // Changing the last entry changes what getCurrentTheme returns, while the name stays Custom.
    manager.themes.back().accent = juce::Colour (0xff123456);
    EXPECT_EQ (manager.getCurrentTheme().accent.getARGB(), 0xff123456u);
    EXPECT_EQ (manager.getCurrentTheme().name, "Custom");
}

TEST (ThemeManager, ProcessorsKeepSeparateLists)
{
    QELMAudioProcessor first, second;

    // The first processor's changes to its list and index must not show up in the second one.
    first.themeManager.themes.back().background = juce::Colour (0xff102030);
    first.themeManager.currentTheme = 10;

    EXPECT_EQ (second.themeManager.currentTheme, 0);
    expectTheme (second.themeManager.themes.back(), expectedThemes[10]);
    EXPECT_EQ (first.themeManager.getCurrentTheme().background.getARGB(), 0xff102030u);
}
