/*
 * Pins the display text and text parsing of every parameter class. The ParameterText fixture owns
 * a fresh processor. Its text() helper turns a normalised value into the shown string, and
 * valueFor() parses typed text back into a normalised value. The textRows table gives each class's
 * text at shared normalised values. The typedRows table gives typed text, the value it parses to,
 * and the text that value shows again. The remaining tests cover rounding, unit switch points,
 * blank and malformed input, out-of-range host values, and round trips.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
class ParameterText : public testing::Test
{
protected:
    // The result is dereferenced unchecked, so the id passed in must name a parameter in apvts.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // maximumLength defaults to 128; MaximumLengthIsIgnored shows the classes produce the same
    // text whatever is passed.
    juce::String text (const char* id, float value, int maximumLength = 128)
    {
        return parameter (id).getText (value, maximumLength);
    }

    float valueFor (const char* id, const juce::String& typed)
    {
        return parameter (id).getValueForText (typed);
    }

    // Each test gets its own processor, so every parameter starts at its default.
    QELMAudioProcessor processor;
};

// One normalised value and the text each class shows for it. Mid and side share the amount and
// release columns, and all four cut parameters share the frequency column.
struct TextRow
{
    float value;
    const char* width;
    const char* stereoize;
    const char* amount;
    const char* release;
    const char* frequency;
};

// Worked rows. Width is value * 200 % up to 0.5, and above that (value - 0.5) / 0.5 * 20 dB, so
// 0.75 gives +10.0 dB. Amount is -50 + 60 * value, so 0.1 gives -44 dB. Frequency is 20 *
// 1000^value, so 0.75 gives 3556 Hz, shown as "3.6 kHz".
const TextRow textRows[] = {
    { 0.0f, "0%", "0%", "-inf", "0ms", "20 Hz" },
    { 0.001f, "0%", "0%", "-50 dB", "0ms", "20 Hz" },
    { 0.1f, "20%", "10%", "-44 dB", "10ms", "40 Hz" },
    { 0.25f, "50%", "25%", "-35 dB", "25ms", "112 Hz" },
    { 0.5f, "100%", "50%", "-20 dB", "50ms", "632 Hz" },
    { 0.75f, "+10.0 dB", "75%", "-5 dB", "75ms", "3.6 kHz" },
    { 0.9f, "+16.0 dB", "90%", "+4 dB", "90ms", "10 kHz" },
    { 0.99f, "+19.6 dB", "99%", "+9 dB", "99ms", "18.7 kHz" },
    { 1.0f, "+20.0 dB", "100%", "+10 dB", "100ms", "20 kHz" },
};

// Typed text, the normalised value it must parse to, and the text shown when that value is
// displayed again.
struct TypedRow
{
    const char* id;
    const char* typed;
    float value;
    const char* shown;
};

// Worked rows. "-12.5dB" parses to (-12.5 + 50) / 60 = 0.625 and shows rounded as "-13 dB". Width
// "+6 dB" parses to 0.5 + 6 / 40 = 0.65. "440 Hz" parses to log(22) / log(1000) = 0.4475. Width
// "40" clamps to the top, and text with no number lands at 0 dB for amount.
const TypedRow typedRows[] = {
    { "noiseMidAmt", "-INF", 0.0f, "-inf" },
    { "noiseMidAmt", "-20 dB", 0.5f, "-20 dB" },
    { "noiseMidAmt", "-12.5dB", 0.625f, "-13 dB" },
    { "noiseMidAmt", "15", 1.0f, "+10 dB" },
    { "noiseMidAmt", "-80", 0.0f, "-inf" },
    { "noiseMidAmt", "abc", 50.0f / 60.0f, "+0 dB" },
    { "noiseMidAmt", "", 1.0f, "+10 dB" },
    { "noiseMidRls", "250", 1.0f, "100ms" },
    { "noiseMidRls", "", 0.0f, "0ms" },
    { "noiseMidLowCut", "1k", 0.566323f, "1 kHz" },
    { "noiseMidLowCut", "440 Hz", 0.447466f, "440 Hz" },
    { "noiseMidLowCut", "5", 0.0f, "20 Hz" },
    { "noiseMidLowCut", "30000", 1.0f, "20 kHz" },
    { "stereoize", "12.5 %", 0.125f, "13%" },
    { "stereoize", "-5", 0.0f, "0%" },
    { "width", "50%", 0.25f, "50%" },
    { "width", "+6 dB", 0.65f, "+6.0 dB" },
    { "width", "-3 dB", 0.5f, "100%" },
    { "width", "40", 1.0f, "+20.0 dB" },
};
} // namespace

TEST_F (ParameterText, WorkedTextsForEveryClass)
{
    for (const auto& row : textRows)
    {
        // The trace names the row value in any failure inside this iteration.
        SCOPED_TRACE (row.value);
        EXPECT_EQ (text ("width", row.value), row.width);
        EXPECT_EQ (text ("stereoize", row.value), row.stereoize);
        EXPECT_EQ (text ("noiseMidAmt", row.value), row.amount);
        EXPECT_EQ (text ("noiseSideAmt", row.value), row.amount);
        EXPECT_EQ (text ("noiseMidRls", row.value), row.release);
        EXPECT_EQ (text ("noiseSideRls", row.value), row.release);

        // All four cut parameters share one formatter, so each must match the same column.
        for (auto* id : { "noiseMidLowCut", "noiseMidHighCut", "noiseSideLowCut", "noiseSideHighCut" })
            EXPECT_EQ (text (id, row.value), row.frequency) << id;
    }
}

TEST_F (ParameterText, WorkedTypedTexts)
{
    for (const auto& row : typedRows)
    {
        SCOPED_TRACE (juce::String (row.id) + " <" + row.typed + ">");
        const auto value = valueFor (row.id, row.typed);
        EXPECT_NEAR (value, row.value, 1e-5f);
        // The value is displayed again so that rounding differences show up, such as typed "12.5
        // %" coming back as "13%".
        EXPECT_EQ (text (row.id, value), row.shown);
    }
}

TEST_F (ParameterText, DefaultsShowTheirTexts)
{
    // Width's default of 0.5 is the percent/dB boundary and shows as "100%".
    const std::pair<const char*, const char*> defaults[] = {
        { "bypassAll", "Off" }, { "width", "100%" }, { "stereoize", "0%" }, { "noiseMidAmt", "-inf" },
        { "noiseMidRls", "50ms" }, { "noiseMidLowCut", "20 Hz" }, { "noiseMidHighCut", "20 kHz" },
    };

    for (const auto& [id, shown] : defaults)
        EXPECT_EQ (parameter (id).getCurrentValueAsText(), shown) << id;
}

TEST_F (ParameterText, NoiseAmountSignsAndRounding)
{
    EXPECT_EQ (text ("noiseMidAmt", 0.83f), "-0 dB");                 // -0.2 dB rounds to zero from below
    // Exactly 50/60 is 0 dB, which gets a plus sign because showPlus is set for amounts.
    EXPECT_EQ (text ("noiseMidAmt", 50.0f / 60.0f), "+0 dB");
    EXPECT_EQ (text ("noiseMidAmt", 37.5f / 60.0f), "-13 dB");        // -12.5 dB, half away from zero
    EXPECT_EQ (text ("noiseMidAmt", 1e-7f), "-50 dB");                // only exactly 0 is -inf
    // -0.0f compares equal to 0, so it also selects the minText.
    EXPECT_EQ (text ("noiseMidAmt", -0.0f), "-inf");

    // The minText matches regardless of case and of surrounding blanks.
    for (auto* typed : { "-inf", "-INF", "-Inf", "  -iNf  " })
        EXPECT_EQ (valueFor ("noiseMidAmt", typed), 0.0f) << typed;
}

TEST_F (ParameterText, FrequenciesSwitchToKilohertzFrom999AndAHalf)
{
    const auto& range = QN::ParamTypes::fullFrequencyRange;
    // The lambda maps Hz through the same range the parameter uses, so each check can be written
    // in Hz.
    const auto at = [&] (float hz) { return text ("noiseMidLowCut", range.convertTo0to1 (hz)); };

    EXPECT_EQ (at (998.0f), "998 Hz");
    EXPECT_EQ (at (999.0f), "999 Hz");
    // 999.6 Hz rounds to 1000 and is shown as "1 kHz", never "1000 Hz". The switch therefore
    // happens from 999.5 Hz.
    EXPECT_EQ (at (999.6f), "1 kHz");
    EXPECT_EQ (at (1000.0f), "1 kHz");
    EXPECT_EQ (at (1100.0f), "1.1 kHz");
    EXPECT_EQ (at (1500.0f), "1.5 kHz");
    // 19999 Hz is 20.0 kHz at one decimal, and the trailing ".0" is not shown.
    EXPECT_EQ (at (19999.0f), "20 kHz");
}

TEST_F (ParameterText, WidthSwitchesFromPercentToDecibelsAboveHalf)
{
    EXPECT_EQ (text ("width", 0.5f), "100%");
    // Any value even slightly above 0.5 is shown in dB, not percent.
    EXPECT_EQ (text ("width", 0.5000001f), "+0.0 dB");
    EXPECT_EQ (text ("width", 0.5f + 1e-6f), "+0.0 dB");

    EXPECT_FLOAT_EQ (valueFor ("width", "100% "), 1.0f);  // a blank after % makes it a dB text
    EXPECT_FLOAT_EQ (valueFor ("width", "100%"), 0.5f);
}

TEST_F (ParameterText, BlankTextsGiveEachClassItsLimit)
{
    // An empty string and an all-blank string must behave the same.
    for (auto* typed : { "", "   " })
    {
        SCOPED_TRACE (juce::String ("<") + typed + ">");
        // Each class resolves blank text to its own limit: amount goes to its top, release and
        // frequency to their bottom, width to 100%, and stereoize to 0%.
        EXPECT_EQ (text ("noiseMidAmt", valueFor ("noiseMidAmt", typed)), "+10 dB");
        EXPECT_EQ (text ("noiseMidRls", valueFor ("noiseMidRls", typed)), "0ms");
        EXPECT_EQ (text ("noiseMidLowCut", valueFor ("noiseMidLowCut", typed)), "20 Hz");
        EXPECT_EQ (text ("width", valueFor ("width", typed)), "100%");
        EXPECT_EQ (text ("stereoize", valueFor ("stereoize", typed)), "0%");
    }
}

TEST_F (ParameterText, OddTypedTextsStayInRange)
{
    const char* ids[] = { "width", "stereoize", "noiseMidAmt", "noiseMidRls", "noiseMidLowCut" };
    // The inputs cover NaN, infinities, overflow, malformed numbers, units with no number, and a
    // twenty-five digit integer.
    const char* texts[] = { "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "abc", "++--..", "12..5", "%%%",
                            "khz", "k", "hz", "1e5", "NaN Hz", "inf kHz", "-0", "9999999999999999999999999" };

    for (auto* id : ids)
        for (auto* typed : texts)
        {
            const auto value = valueFor (id, typed);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << id << " <" << typed << "> gave " << value;
        }

    // Classes resolve NaN to different ends, and these checks pin which end each class uses.
    EXPECT_EQ (valueFor ("stereoize", "nan"), 0.0f);
    EXPECT_EQ (valueFor ("noiseMidLowCut", "nan"), 1.0f);
    EXPECT_EQ (valueFor ("noiseMidLowCut", "nan hz"), 1.0f);
    EXPECT_EQ (valueFor ("noiseMidLowCut", "abc"), 0.0f);
    EXPECT_EQ (valueFor ("width", "abc"), 0.5f);
}

TEST_F (ParameterText, MaximumLengthIsIgnored)
{
    for (auto* id : { "width", "stereoize", "noiseMidAmt", "noiseMidRls", "noiseMidLowCut" })
        for (auto value : { 0.0f, 0.37f, 0.8f, 1.0f })
        {
            const auto full = text (id, value, 128);
            // Lengths 0 and 2 give the same text as 128, and every text stays within 8 characters.
            EXPECT_EQ (text (id, value, 0), full);
            EXPECT_EQ (text (id, value, 2), full);
            EXPECT_LE (full.length(), 8);
        }
}

TEST_F (ParameterText, ShownTextsTypeBackToTheSameText)
{
    for (auto* id : { "width", "stereoize", "noiseMidAmt", "noiseMidRls", "noiseMidLowCut" })
        for (int step = 0; step <= 200; ++step)
        {
            // 201 steps from 0 to 1 in increments of 0.005.
            const auto shown = text (id, (float) step / 200.0f);

            // Two texts come back as their neighbours: -0 dB reads as 0 dB, and -50 dB, the bottom
            // of the display range, reads as normalised 0, which shows as -inf.
            if (shown == "-0 dB" || shown == "-50 dB")
            {
                EXPECT_EQ (text (id, valueFor (id, shown)), shown == "-0 dB" ? "+0 dB" : "-inf");
                continue;
            }

            // Every other shown text must parse back to a value that shows the identical text.
            EXPECT_EQ (text (id, valueFor (id, shown)), shown) << id;
        }
}

TEST_F (ParameterText, BooleansKeepTheFrameworkTexts)
{
    // Booleans use the framework's "On" and "Off" texts.
    EXPECT_EQ (text ("bassMono", 0.0f), "Off");
    EXPECT_EQ (text ("bassMono", 1.0f), "On");

    // Words are matched regardless of case, and a number other than 0 reads as on.
    const std::pair<const char*, float> typed[] = { { "on", 1.0f }, { "YES", 1.0f }, { "true", 1.0f }, { "off", 0.0f },
                                                    { "No", 0.0f }, { "false", 0.0f }, { "2", 1.0f }, { "0", 0.0f } };

    for (const auto& [word, value] : typed)
        EXPECT_EQ (valueFor ("bassMono", word), value) << word;
}

TEST_F (ParameterText, AnyFloatFromTheHostIsLimitedToTheRangeFirst)
{
    // A host's value-to-text call passes its own number; NaN reads as 0.
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // Each pair is a value a host might pass and the in-range value whose text it must equal.
    const std::pair<float, float> values[] = { { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { inf, 1.0f },
                                               { -inf, 0.0f }, { -1.0e9f, 0.0f }, { 1.0e9f, 1.0f }, { 1.5f, 1.0f } };

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();

        for (const auto& [value, limited] : values)
        {
            // maximumLength 0 is passed, which the parameters ignore.
            const auto shown = parameter->getText (value, 0);
            EXPECT_EQ (shown, parameter->getText (limited, 0)) << id << " " << value;
            EXPECT_LE (shown.length(), 8) << id << " " << value;
        }
    }

    // The kit's classes also outside the plug-in's own ranges.
    QN::ParamTypes::GenericRange::Options options;
    options.appendSuffix = true;
    options.suffix = " u";
    // A generic range of -5..5 with suffix " u". NaN shows like normalised 0 ("-5 u"), and 1e9
    // shows like normalised 1 ("5 u").
    const QN::ParamTypes::GenericRange generic (juce::ParameterID ("g", 0), "G", juce::NormalisableRange<float> (-5.0f, 5.0f), 0.0f, options);

    EXPECT_EQ (generic.getText (std::numeric_limits<float>::quiet_NaN(), 0), "-5 u");
    EXPECT_EQ (generic.getText (1.0e9f, 0), "5 u");
}

TEST (GenericRangeFormat, PadsDecimalsAndUsesMinAndMaxTexts)
{
    QN::ParamTypes::GenericRange::Options options;
    options.decimals = 2;
    options.appendSuffix = true;
    options.showPlus = true;
    options.suffix = " x";
    options.minText = "low";
    options.maxText = "high";

    // Range 0..10 with a raw default of 1, two decimals, a plus sign, a suffix, and min and max
    // texts.
    const QN::ParamTypes::GenericRange parameter (juce::ParameterID ("p", 0), "P",
                                                  juce::NormalisableRange<float> (0.0f, 10.0f), 1.0f, options);

    // The first argument is the raw value to format and the second is the normalised value, which
    // alone selects minText or maxText.
    EXPECT_EQ (parameter.formatValueToString (2.0f, 0.5f), "+2.00 x");
    // Only a whole number is padded with zeros to the set decimals.
    EXPECT_EQ (parameter.formatValueToString (2.5f, 0.5f), "+2.5 x");     // already has a point: not padded
    EXPECT_EQ (parameter.formatValueToString (-1.234f, 0.5f), "-1.23 x");
    EXPECT_EQ (parameter.formatValueToString (7.0f, 0.0f), "low");
    EXPECT_EQ (parameter.formatValueToString (7.0f, 1.0f), "high");
    // Infinity is neither 0 nor 1, so the raw value is formatted.
    EXPECT_EQ (parameter.formatValueToString (7.0f, std::numeric_limits<float>::infinity()), "+7.00 x");

    // Normalised 0.5 maps to raw 5 on the 0..10 range.
    EXPECT_EQ (parameter.getText (0.5f, 0), "+5.00 x");
    EXPECT_EQ (parameter.getValueForText ("LOW"), 0.0f);
    EXPECT_EQ (parameter.getValueForText (" high "), 1.0f);
    // The suffix is accepted on input, and 2.5 on the 0..10 range is 0.25. "99" clamps to 1.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("2.5 x"), 0.25f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("99"), 1.0f);
}
