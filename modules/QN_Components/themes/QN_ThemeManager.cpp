/*
 * Builds the editor's theme list once, at construction, in display order; each theme is a name and
 * four colours: background, text, dimmed and accent. Since currentTheme starts at 0, "Default" is
 * current until it is changed.
 */
namespace QN
{

ThemeManager::ThemeManager()
{
    // juce::Colour reads each value as 0xAARRGGBB, so the leading ff makes every theme here
    // opaque.
    const auto theme = [] (const char* name, juce::uint32 background, juce::uint32 text, juce::uint32 dimmed, juce::uint32 accent)
    {
        return Theme { name, juce::Colour (background), juce::Colour (text), juce::Colour (dimmed), juce::Colour (accent) };
    };

    // New themes go before "Custom", which must stay last as the user's own.
    themes = {
        theme ("Default",  0xff222222, 0xffdaddd8, 0xff414141, 0xff8fb339),
        theme ("Refined",  0xff2e2d4d, 0xfff7f0f5, 0xff23223b, 0xffcb48b7),
        theme ("Mint",     0xfff8ffe5, 0xff07393c, 0xffdde5c7, 0xff06d6a0),
        theme ("Coastal",  0xffd3d4d9, 0xff252627, 0xffb4b5b8, 0xff4b88a2),
        theme ("Mellow",   0xffffffff, 0xff424b54, 0xffe5e5e5, 0xffe2b4bd),
        theme ("Papaya",   0xffe07a5f, 0xfff4f1de, 0xffcc6f56, 0xff3d405b),
        theme ("Field",    0xffede580, 0xff30332e, 0xffd8d074, 0xffa4af69),
        theme ("Nightsky", 0xff000000, 0xfff3efe0, 0xff1b1b1b, 0xff746f72),
        theme ("Cream",    0xfffcecc9, 0xff1c2321, 0xffe4d5b5, 0xfff93943),
        theme ("Quarnel",  0xff292929, 0xfff1f1f1, 0xff5f5b57, 0xffe3a74d),
        theme ("Custom",   0xff000000, 0xffffffff, 0xff474747, 0xff999999),
    };
}

} // namespace QN
