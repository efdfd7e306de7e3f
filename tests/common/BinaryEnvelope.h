#pragma once

#include <juce_core/juce_core.h>

/** An XML text in the framework's binary envelope, as juce::AudioProcessor::copyXmlToBinary
    writes one: the magic, a length field (here any value, to tell lying ones), the text and a
    zero byte.
*/
inline juce::MemoryBlock binaryEnvelope (const juce::String& xmlText, int lengthField)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock binaryEnvelope (const juce::String& xmlText)
{
    return binaryEnvelope (xmlText, (int) xmlText.getNumBytesAsUTF8());
}
