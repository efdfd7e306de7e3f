#include <juce_core/juce_core.h>

#include "StateGuard.h"

// The framework's XML reader recurses once per nesting level, so a hostile state of deeply
// nested elements would overflow the stack. Our documents are two levels deep; this counts the
// levels of the text the framework would read and refuses anything far deeper.
bool xmlNestingIsShallow (const void* data, int sizeInBytes)
{
    constexpr int maxDepth = 32;

    if (data == nullptr || sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto lengthField = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto* text = bytes + 8;
    const auto* end = text + juce::jmax (0, juce::jmin (lengthField, sizeInBytes - 8));

    const auto skipPast = [&end] (const char* p, char terminator)
    {
        while (p < end && *p != terminator && *p != 0)
            ++p;
        return p;
    };

    int depth = 0;

    for (auto* p = text; p < end && *p != 0; ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p + 1 < end ? p[1] : 0;

        if (next == '/')
        {
            --depth;
            p = skipPast (p, '>');
            continue;
        }

        if (next == '?' || next == '!')
        {
            p = skipPast (p, '>');
            continue;
        }

        if (++depth > maxDepth)
            return false;

        // Walk to the end of the tag, stepping over quoted attribute values.
        char previous = 0;

        for (++p; p < end && *p != 0 && *p != '>'; ++p)
        {
            if (*p == '"' || *p == '\'')
                p = skipPast (p + 1, *p);

            if (p < end)
                previous = *p;
        }

        if (previous == '/')
            --depth;
    }

    return true;
}
