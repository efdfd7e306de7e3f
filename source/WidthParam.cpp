/*
 * Shows the width as a percentage of side level in the lower half of the normalised range and as a
 * dB boost of up to maxDb in the upper half, and parses either form back.
 */
#include "WidthParam.h"

WidthParam::WidthParam (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        juce::NormalisableRange<float> valueRange,
                        float defaultValue)
    : MetaParameter (parameterID, parameterName, valueRange, defaultValue, juce::AudioParameterFloatAttributes())
{
}

juce::String WidthParam::getText (float normalisedValue, int) const
{
    const auto limited = QN::ParamTypes::limitedToUnit (normalisedValue);

    // For example, 0.25 gives "50%" and 0.5 gives "100%".
    if (limited <= 0.5f)
        return juce::String ((int) std::round (2.0f * limited * 100.0f)) + "%";

    // For example, 0.75 gives a boost of 0.5, i.e. 10 dB with maxDb at 20, rounded to tenths.
    const auto boost = (limited - 0.5f) * 2.0f;
    const auto tenths = (float) (int) std::round (boost * maxDb * 10.0f) / 10.0f;

    auto text = juce::String ((double) tenths);

    // A whole number prints with no decimal point, so ".0" is added to make "+10.0 dB".
    if (! text.containsChar ('.'))
        text << ".0";

    return "+" + text + " dB";
}

float WidthParam::getValueForText (const juce::String& text) const
{
    const auto number = text.retainCharacters ("+-0123456789.").getFloatValue();

    // For example, "50 %" maps to 0.25, and a negative percentage maps to 0.
    if (text.endsWithChar ('%'))
        return number < 0.0f ? 0.0f : std::min (number, 100.0f) * 0.5f / 100.0f;

    // Text without '%' is read as dB: "+10 dB" gives 0.75 and a negative value gives 0.5.
    return number < 0.0f ? 0.5f : std::min (number, maxDb) * 0.5f / maxDb + 0.5f;
}
