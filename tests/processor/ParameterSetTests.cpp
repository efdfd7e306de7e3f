/*
 * Pins the processor's parameter layout and the log frequency range its cut parameters use. The
 * expectedParameters table lists the fifteen parameters in host order, each with its id, name,
 * boolean flag and normalised default. The first test walks getParameters() by index against that
 * table. The second test checks each parameter's concrete class and display options. The third
 * test checks that raw values equal normalised values. The last test traces LogNormRange with
 * worked numbers.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "WidthParam.h"

namespace
{
// One expected parameter. defaultValue is normalised, so width's 0.5 is the middle of its range
// and a high cut's 1.0 is its top.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isBoolean;
    float defaultValue;
};

// Row order matters: row i must match getParameters()[i] and report getParameterIndex() == i.
const ExpectedParameter expectedParameters[] = {
    { "bypassAll", "Bypass All", true, 0.0f },
    { "width", "Width", false, 0.5f },
    { "widthAutoGain", "Width Auto Gain", true, 0.0f },
    { "stereoize", "Stereoize", false, 0.0f },
    { "bassMono", "Bass Mono", true, 0.0f },
    { "bypassNoiseMid", "Bypass Noise Mid", true, 0.0f },
    { "noiseMidAmt", "Noise Mid Amount", false, 0.0f },
    { "noiseMidRls", "Noise Mid Release", false, 0.5f },
    { "noiseMidLowCut", "Noise Mid Low Cut", false, 0.0f },
    { "noiseMidHighCut", "Noise Mid High Cut", false, 1.0f },
    { "bypassNoiseSide", "Bypass Noise Side", true, 0.0f },
    { "noiseSideAmt", "Noise Side Amount", false, 0.0f },
    { "noiseSideRls", "Noise Side Release", false, 0.5f },
    { "noiseSideLowCut", "Noise Side Low Cut", false, 0.0f },
    { "noiseSideHighCut", "Noise Side High Cut", false, 1.0f },
};
} // namespace

TEST (ParameterSet, FifteenParametersInOrderWithIdsNamesAndDefaults)
{
    QELMAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // This is an ASSERT so that the indexed loop below can never read past the table's fifteen
    // rows.
    ASSERT_EQ (parameters.size(), 15);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        // Every later check needs a RangedAudioParameter, so a failed cast ends this test.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // A maximum length of 100 is long enough that no expected name is truncated.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getParameterIndex(), i);
        EXPECT_EQ (parameter->getDefaultValue(), expected.defaultValue);
        EXPECT_EQ (parameter->getValue(), expected.defaultValue);
        // The raw value matches the normalised default because every range below is exactly 0..1.
        EXPECT_EQ (processor.apvts.getRawParameterValue (expected.id)->load(), expected.defaultValue);
        EXPECT_EQ (processor.apvts.getParameter (expected.id), parameter);

        // This holds for the boolean and the continuous parameters alike.
        EXPECT_TRUE (parameter->isMetaParameter());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (parameter->isBoolean(), expected.isBoolean);

        // Every parameter uses a 0..1 range. For continuous ones the interval of 1e-7 and skew of
        // 1 mean that values are neither snapped coarsely nor bent, which is why
        // RawValueEqualsNormalisedValue holds.
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);

        if (! expected.isBoolean)
        {
            EXPECT_EQ (range.interval, 1e-7f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
        }
    }
}

TEST (ParameterSet, ParameterClassesAndDisplayMembers)
{
    QELMAudioProcessor processor;
    auto& apvts = processor.apvts;

    // Five of the parameters are booleans, and each must be a QN::MetaParameter wrapping
    // juce::AudioParameterBool.
    for (auto* id : { "bypassAll", "widthAutoGain", "bassMono", "bypassNoiseMid", "bypassNoiseSide" })
        EXPECT_NE (dynamic_cast<QN::MetaParameter<juce::AudioParameterBool>*> (apvts.getParameter (id)), nullptr) << id;

    auto* width = dynamic_cast<WidthParam*> (apvts.getParameter ("width"));
    ASSERT_NE (width, nullptr);
    // maxDb of 20 is the value that ParameterTextTests sees as "+20.0 dB" at normalised 1.
    EXPECT_EQ (width->maxDb, 20.0f);

    EXPECT_NE (dynamic_cast<QN::ParamTypes::Precentage*> (apvts.getParameter ("stereoize")), nullptr);

    for (auto* id : { "noiseMidLowCut", "noiseMidHighCut", "noiseSideLowCut", "noiseSideHighCut" })
        EXPECT_NE (dynamic_cast<QN::ParamTypes::FullFrequencyRange*> (apvts.getParameter (id)), nullptr) << id;

    for (auto* id : { "noiseMidAmt", "noiseSideAmt" })
    {
        auto* amount = dynamic_cast<QN::ParamTypes::LinearRange*> (apvts.getParameter (id));
        ASSERT_NE (amount, nullptr) << id;
        // Amounts span -50 to +10 dB, which is 60 dB, so displayed dB = -50 + 60 * value.
        // Normalised 0 alone shows the minText "-inf".
        EXPECT_EQ (amount->displayMin, -50.0f);
        EXPECT_EQ (amount->displayMax, 10.0f);
        EXPECT_EQ (amount->decimals, 0);
        EXPECT_TRUE (amount->appendSuffix);
        EXPECT_TRUE (amount->showPlus);
        EXPECT_EQ (amount->suffix, " dB");
        EXPECT_EQ (amount->minText, "-inf");
        EXPECT_EQ (amount->maxText, juce::String());
    }

    for (auto* id : { "noiseMidRls", "noiseSideRls" })
    {
        auto* release = dynamic_cast<QN::ParamTypes::LinearRange*> (apvts.getParameter (id));
        ASSERT_NE (release, nullptr) << id;
        // Release maps 0..1 to 0..100 ms, shown without a sign and with no space before "ms".
        EXPECT_EQ (release->displayMin, 0.0f);
        EXPECT_EQ (release->displayMax, 100.0f);
        EXPECT_EQ (release->decimals, 0);
        EXPECT_TRUE (release->appendSuffix);
        EXPECT_FALSE (release->showPlus);
        EXPECT_EQ (release->suffix, "ms");
        EXPECT_EQ (release->minText, juce::String());
        EXPECT_EQ (release->maxText, juce::String());
    }
}

TEST (ParameterSet, RawValueEqualsNormalisedValue)
{
    QELMAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Booleans only hold 0 or 1, so they get 1 as the target; every other parameter gets 0.25.
        const auto target = ranged->isBoolean() ? 1.0f : 0.25f;

        ranged->setValueNotifyingHost (target);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ranged->getParameterID())->load(), target)
            << ranged->getParameterID();
    }
}

TEST (LogNormRange, MapsLogarithmicallyBetween20HzAnd20kHz)
{
    // The range reports interval 0 and skew 1 because the logarithmic mapping is done by its
    // conversion functions, not by the skew.
    const auto range = QN::LogNormRange<float> (20.0f, 20000.0f);

    EXPECT_EQ (range.start, 20.0f);
    EXPECT_EQ (range.end, 20000.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 1.0f);

    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
    // Worked: value = 20 * 1000^p, so p = 0.25 gives 20 * 5.6234 = 112.468 and p = 0.5 gives 20 *
    // 31.623 = 632.455.
    EXPECT_NEAR (range.convertFrom0to1 (0.25f), 112.468f, 1e-3f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 632.455f, 1e-3f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 20000.0f, 20000.0f * 1e-6f);
    // Float rounding may land just under the end, but the result must never exceed 20000.
    EXPECT_LE (range.convertFrom0to1 (1.0f), 20000.0f);
    // Inputs outside 0..1 clamp to the end points.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (-0.5f), 20.0f);
    EXPECT_NEAR (range.convertFrom0to1 (1.5f), 20000.0f, 20000.0f * 1e-6f);

    EXPECT_EQ (range.convertTo0to1 (20.0f), 0.0f);
    EXPECT_EQ (range.convertTo0to1 (10.0f), 0.0f);
    // Worked: log(1000 / 20) / log(1000) = 1.699 / 3 = 0.566. Inputs below 20 clamp to 0 and
    // inputs above 20000 clamp to 1.
    EXPECT_NEAR (range.convertTo0to1 (1000.0f), 0.566f, 1e-3f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (20000.0f), 1.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (50000.0f), 1.0f);

    // With interval 0, snapToLegalValue only clamps to 20..20000, so 440 passes through unchanged.
    EXPECT_EQ (range.snapToLegalValue (5.0f), 20.0f);
    EXPECT_EQ (range.snapToLegalValue (30000.0f), 20000.0f);
    EXPECT_EQ (range.snapToLegalValue (440.0f), 440.0f);

    // The shared frequency range is this same mapping.
    for (auto p : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
        EXPECT_EQ (QN::ParamTypes::fullFrequencyRange.convertFrom0to1 (p), range.convertFrom0to1 (p));
}
