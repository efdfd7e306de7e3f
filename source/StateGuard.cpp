#include <QN_Components/QN_Components.h>

#include "StateGuard.h"

bool stateTextIsSafeToRead (const void* data, int sizeInBytes)
{
    // Shorter data holds no text; the framework refuses it without parsing.
    if (data == nullptr || sizeInBytes <= 8)
        return true;

    // The same text the framework would parse: the length field, limited to the bytes present.
    const auto* bytes = static_cast<const char*> (data);
    const auto lengthField = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto length = juce::jmax (0, juce::jmin (lengthField, sizeInBytes - 8));

    return QN::XmlGuard::accepts (bytes + 8, (size_t) length);
}
