#pragma once

#include <QN_Components/QN_Components.h>

/** The width control: its lower half is the side level in percent (0 % to 100 %), its upper
    half a boost of the side signal up to maxDb.
*/
class WidthParam : public QN::MetaParameter<juce::AudioParameterFloat>
{
public:
    WidthParam (const juce::ParameterID& parameterID,
                const juce::String& parameterName,
                juce::NormalisableRange<float> range,
                float defaultValue);

    ~WidthParam() override = default;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    float maxDb = 20.0f;
};
