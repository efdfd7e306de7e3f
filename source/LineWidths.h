#pragma once

/** The stroke width of one editor's own drawing (its height / 100) and half of it.

    Each editor owns one pair and sets it in its layout before any child lays itself out; its
    components and their looks keep a reference to it. Several editors share one process in
    most hosts, so a pair shared between them would draw one window with another's width.
    Both read 1.0 until the first layout.
*/
struct LineWidths
{
    float full = 1.0f;
    float half = 1.0f;

    void set (float width) noexcept
    {
        full = width;
        half = width * 0.5f;
    }
};
