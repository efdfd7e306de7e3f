/*
 * Float parameters that the host sees as meta parameters, each turning a normalised 0..1 value
 * into display text and reading typed text back. GenericRange formats through its options and
 * converts with the parameter's own range; LinearRange reuses that formatting but maps linearly
 * onto its display bounds; FullFrequencyRange and Precentage use fixed formats. Every getText
 * first limits the host's value with limitedToUnit.
 */
namespace QN::ParamTypes
{

// Shared by every FullFrequencyRange in both directions, whatever range the parameter itself was
// given.
const juce::NormalisableRange<float> fullFrequencyRange = LogNormRange<float> (20.0f, 20000.0f);

namespace
{
    // Everything else is dropped before reading, so "-3.5 dB" reads as -3.5.
    const juce::String numberCharacters ("+-0123456789.");

    float readNumber (const juce::String& text)
    {
        return text.getFloatValue();
    }

    // True for zero and for values no larger than the smallest normal float; NaN never counts.
    bool countsAsZero (float n)
    {
        return std::abs (n) <= std::numeric_limits<float>::min();
    }

    // Relative to one epsilon, so 1 - 2^-24 still counts as one; infinities and NaN never do.
    bool countsAsOne (float n)
    {
        if (! std::isfinite (n))
            return false;

        const auto difference = std::abs (n - 1.0f);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (1.0f, std::abs (n));
    }
} // namespace

//==============================================================================
GenericRange::GenericRange (const juce::ParameterID& parameterID,
                            const juce::String& parameterName,
                            juce::NormalisableRange<float> valueRange,
                            float defaultValue,
                            const Options& options)
    : MetaParameter (parameterID, parameterName, valueRange, defaultValue, juce::AudioParameterFloatAttributes()),
      decimals (options.decimals),
      appendSuffix (options.appendSuffix),
      showPlus (options.showPlus),
      suffix (options.suffix),
      minText (options.minText),
      maxText (options.maxText)
{
}

juce::String GenericRange::formatValueToString (float displayValue, float normalisedValue) const
{
    // Decided on the normalised value, so the end texts appear only at the ends of the range
    // whatever the display mapping.
    if (minText.isNotEmpty() && countsAsZero (normalisedValue))
        return minText;

    if (maxText.isNotEmpty() && countsAsOne (normalisedValue))
        return maxText;

    // With decimals 2 the multiplier is 100, so 1.236 becomes round (123.6) / 100 = 1.24.
    const auto multiplier = (float) (int) std::pow (10.0, (double) decimals);
    const auto rounded = std::round (displayValue * multiplier) / multiplier;

    juce::String text ((double) rounded);

    // Where the text has no point, decimals 2 turns "3" into "3.00".
    if (decimals > 0 && ! text.containsChar ('.'))
        text << "." << juce::String::repeatedString ("0", decimals);

    if (showPlus && ! text.startsWithChar ('-'))
        text = "+" + text;

    if (appendSuffix)
        text << suffix;

    return text;
}

juce::String GenericRange::getText (float normalisedValue, int) const
{
    const auto limited = limitedToUnit (normalisedValue);
    return formatValueToString (getNormalisableRange().convertFrom0to1 (limited), limited);
}

float GenericRange::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.toLowerCase().trim();

    // The input is lower-cased and trimmed, so only lower-case end texts can match; an empty
    // minText makes blank input read as 0.
    if (trimmed == minText)
        return 0.0f;

    if (trimmed == maxText)
        return 1.0f;

    const auto number = readNumber (text.retainCharacters (numberCharacters));
    return getNormalisableRange().convertTo0to1 (number);
}

//==============================================================================
LinearRange::LinearRange (const juce::ParameterID& parameterID,
                          const juce::String& parameterName,
                          juce::NormalisableRange<float> valueRange,
                          float defaultValue,
                          const GenericRange::Options& options,
                          float displayMinimum,
                          float displayMaximum)
    : GenericRange (parameterID, parameterName, valueRange, defaultValue, options),
      displayMin (displayMinimum),
      displayMax (displayMaximum)
{
}

juce::String LinearRange::getText (float normalisedValue, int) const
{
    const auto limited = limitedToUnit (normalisedValue);
    // Linear between the display bounds, not the parameter's range: with -12 and 12, 0.25 shows
    // -6.
    const auto displayValue = (displayMax - displayMin) * limited + displayMin;
    return formatValueToString (displayValue, limited);
}

float LinearRange::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.toLowerCase().trim();

    if (trimmed == minText)
        return 0.0f;

    if (trimmed == maxText)
        return 1.0f;

    auto number = readNumber (text.retainCharacters (numberCharacters));
    // Typed values outside the display bounds take the nearer bound before mapping.
    number = number < displayMin ? displayMin : std::min (number, displayMax);

    // With -12 and 12, typing "6 dB" gives 18 / 24 = 0.75.
    return (number - displayMin) / (displayMax - displayMin);
}

//==============================================================================
FullFrequencyRange::FullFrequencyRange (const juce::ParameterID& parameterID,
                                        const juce::String& parameterName,
                                        juce::NormalisableRange<float> valueRange,
                                        float defaultValue)
    : MetaParameter (parameterID, parameterName, valueRange, defaultValue, juce::AudioParameterFloatAttributes())
{
}

juce::String FullFrequencyRange::getText (float normalisedValue, int) const
{
    // Normalised 0.5 gives 20 × 1000^0.5 ≈ 632.5, shown as "632 Hz".
    const auto frequency = fullFrequencyRange.convertFrom0to1 (limitedToUnit (normalisedValue));
    const auto hz = (int) std::round (frequency);

    // The choice uses the rounded hertz, so 999.6 Hz becomes 1000 and is shown in kilohertz.
    if (hz < 1000)
        return juce::String (hz) + " Hz";

    // One decimal, rounded half up: 1234 Hz gives (int) (12.34 + 0.5) / 10 = 1.2.
    const auto kilohertz = (float) (int) ((float) hz / 1000.0f * 10.0f + 0.5f) / 10.0f;
    return juce::String ((double) kilohertz) + " kHz";
}

float FullFrequencyRange::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.toLowerCase().trim();
    float frequency;

    // "khz" is tested before "hz", which it also ends with; "2.5k" reads as 2500.
    if (trimmed.endsWith ("khz"))
        frequency = readNumber (trimmed.dropLastCharacters (3)) * 1000.0f;
    else if (trimmed.endsWith ("hz"))
        frequency = readNumber (trimmed.dropLastCharacters (2));
    else if (trimmed.endsWith ("k"))
        frequency = readNumber (trimmed.dropLastCharacters (1)) * 1000.0f;
    else
        frequency = readNumber (trimmed);

    // Written so that a NaN reading ends at the top of the range.
    frequency = frequency < 20.0f ? 20.0f : (frequency < 20000.0f ? frequency : 20000.0f);

    return fullFrequencyRange.convertTo0to1 (frequency);
}

//==============================================================================
Precentage::Precentage (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        juce::NormalisableRange<float> valueRange,
                        float defaultValue)
    : MetaParameter (parameterID, parameterName, valueRange, defaultValue, juce::AudioParameterFloatAttributes())
{
}

juce::String Precentage::getText (float normalisedValue, int) const
{
    // Rounded half up: 0.125 gives 12.5 + 0.5 = 13, so "13%".
    return juce::String ((int) (limitedToUnit (normalisedValue) * 100.0f + 0.5f)) + "%";
}

float Precentage::getValueForText (const juce::String& text) const
{
    const auto percent = readNumber (text.removeCharacters ("%").trim());

    // Written as a negated comparison so that negative values and NaN both read as 0.
    if (! (percent >= 0.0f))
        return 0.0f;

    // Values above 100 are limited, so "150%" gives 1.
    return std::min (percent, 100.0f) / 100.0f;
}

} // namespace QN::ParamTypes
