#pragma once

namespace QN::ParamTypes
{

/** The 20 Hz to 20 kHz logarithmic range that every frequency parameter shows its value on. */
extern const juce::NormalisableRange<float> fullFrequencyRange;

/** A normalised value as the texts read it: limited to 0..1, with NaN as 0. A host's
    value-to-text call passes whatever number it holds.
*/
inline float limitedToUnit (float normalisedValue) noexcept
{
    return normalisedValue > 0.0f ? juce::jmin (normalisedValue, 1.0f) : 0.0f;
}

//==============================================================================
/** A float parameter whose text is formatted from an options record. */
class GenericRange : public MetaParameter<juce::AudioParameterFloat>
{
public:
    struct Options
    {
        int decimals = 0;
        bool appendSuffix = false;
        bool showPlus = false;
        juce::String suffix;
        juce::String minText;
        juce::String maxText;
    };

    GenericRange (const juce::ParameterID& parameterID,
                  const juce::String& parameterName,
                  juce::NormalisableRange<float> range,
                  float defaultValue,
                  const Options& options);

    ~GenericRange() override = default;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** Formats a display value; the normalised value decides whether minText or maxText stands instead. */
    juce::String formatValueToString (float displayValue, float normalisedValue) const;

    int decimals;
    bool appendSuffix;
    bool showPlus;
    juce::String suffix;
    juce::String minText;
    juce::String maxText;
};

//==============================================================================
/** A 0..1 parameter shown linearly between displayMin and displayMax. */
class LinearRange : public GenericRange
{
public:
    LinearRange (const juce::ParameterID& parameterID,
                 const juce::String& parameterName,
                 juce::NormalisableRange<float> range,
                 float defaultValue,
                 const GenericRange::Options& options,
                 float displayMin,
                 float displayMax);

    ~LinearRange() override = default;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    float displayMin;
    float displayMax;
};

//==============================================================================
/** A 0..1 parameter shown as a frequency from 20 Hz to 20 kHz through fullFrequencyRange. */
class FullFrequencyRange : public MetaParameter<juce::AudioParameterFloat>
{
public:
    FullFrequencyRange (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        juce::NormalisableRange<float> range,
                        float defaultValue);

    ~FullFrequencyRange() override = default;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
};

//==============================================================================
/** A 0..1 parameter shown as a whole percentage. (The name is the kit's own spelling.) */
class Precentage : public MetaParameter<juce::AudioParameterFloat>
{
public:
    Precentage (const juce::ParameterID& parameterID,
                const juce::String& parameterName,
                juce::NormalisableRange<float> range,
                float defaultValue);

    ~Precentage() override = default;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
};

} // namespace QN::ParamTypes
