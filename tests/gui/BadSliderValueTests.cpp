/*
 * Draws each of three panel slider looks with a bad value (NaN, ±infinity, ±1e30) and again with
 * the value it should look like, and requires the two images to match pixel for pixel. One shared
 * slider gets each look's component ID and bounds in turn. The two linear looks take the value
 * through the slider's value object, and the rotary look takes it as its position argument.
 */
#include "MainSideSlidersLook.h"
#include "MeterTestSupport.h"
#include "NoiseAmountSlidersLook.h"
#include "RotarySlidersLook.h"

using namespace meter_test;

namespace
{
/** The panels' three slider looks in the editor's 400 × 400 layout, each drawn straight into an
    image with whatever value or position it is handed.
*/
class BadSliderValueTest : public MeterFixture
{
protected:
    // The looks are built with the fixture's line widths and scope, so the width, editor size and
    // scope bounds are set before anything is drawn.
    BadSliderValueTest()
    {
        lineWidths.set (4.0f);
        editor.setBounds (0, 0, 400, 400);
        editor.addAndMakeVisible (scope);
        editor.addAndMakeVisible (slider);
        scope.setBounds (76, 66, 247, 247);
    }

    using Draw = std::function<void (juce::Graphics&, int width, int height, double value)>;

    juce::Image render (const Draw& draw, double value)
    {
        // The image is 20 rows taller than the slider, so drawing that spills below it is compared
        // too.
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight() + 20, true);
        juce::Graphics g (image);
        draw (g, slider.getWidth(), slider.getHeight(), value);
        return image;
    }

    /** A host's value as the slider's value object holds it, before the slider could clamp it. */
    void holdValue (double value) { slider.getValueObject().setValue (value); }

    juce::Component editor;
    Vectorscope scope { processor, lineWidths };
    juce::Label label;
    MainSideSlidersLook mainLook { processor, scope, &label, lineWidths };
    NoiseAmountSlidersLook noiseLook { processor, &label, lineWidths };
    RotarySlidersLook knobLook { processor, lineWidths };
    juce::Slider slider;
};
} // namespace

//==============================================================================
TEST_F (BadSliderValueTest, NonFiniteValuesAreDrawnAsZeroAndHugeOnesAsTheNearerEnd)
{
    const auto pi = juce::MathConstants<float>::pi;

    const struct
    {
        const char* name;
        const char* id;
        juce::Rectangle<int> bounds;
        Draw draw;
    } looks[] {
        { "main slider", "width", { 13, 85, 98, 184 }, [this] (juce::Graphics& g, int w, int h, double value)
          {
              holdValue (value);
              mainLook.drawLinearSlider (g, 0, 0, w, h, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
          } },
        { "noise amount", "noiseMidAmt", { 13, 316, 98, 20 }, [this] (juce::Graphics& g, int w, int h, double value)
          {
              holdValue (value);
              noiseLook.drawLinearSlider (g, 0, 0, w, h, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
          } },
        { "knob", "", { 13, 340, 49, 40 }, [this, pi] (juce::Graphics& g, int w, int h, double value)
          {
              // The value is the knob's proportional position, so 0 and 1 fall on the arc's ends
              // at 1.2π and 2.8π.
              knobLook.drawRotarySlider (g, 0, 0, w, h, (float) value, 1.2f * pi, 2.8f * pi, slider);
          } },
    };

    const auto inf = std::numeric_limits<double>::infinity();

    // A value beyond the range is drawn as its nearer end; one without a meaning as 0.
    const struct
    {
        double value, drawnAs;
    } values[] { { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { inf, 0.0 }, { -inf, 0.0 },
                 { 1.0e30, 1.0 }, { -1.0e30, 0.0 } };

    for (const auto& look : looks)
    {
        slider.setComponentID (look.id);
        slider.setBounds (look.bounds);

        for (const auto& v : values)
        {
            // The expected image uses the same look, ID and bounds, so only the value differs.
            const auto expected = render (look.draw, v.drawnAs);
            const auto image = render (look.draw, v.value);

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y))
                        << look.name << " " << v.value << " at " << x << ", " << y;
        }
    }
}
