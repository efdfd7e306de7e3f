#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"

//==============================================================================
/** The circular mid/side display: one dot per output sample, side across and mid down.

    Each paint drains the processor's vectorscope queue into frames of numPoints pairs and
    draws the last complete frame. Both frame buffers are sized by prepare(), so painting only
    copies pairs into memory that already exists.
*/
class Vectorscope : public juce::Component
{
public:
    using Pair = QELMAudioProcessor::VectorscopeDataType;

    Vectorscope (QELMAudioProcessor&, const LineWidths&);
    ~Vectorscope() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sizes the frames for the given refresh rate in Hz, from the processor's current sample
        rate. A rate that leaves less than one sample per frame leaves the scope unprepared:
        it then draws its outline only and leaves the queue alone.
    */
    void prepare (int refreshRate);

    //==============================================================================
    juce::Rectangle<float> getScopeArea() const noexcept { return scopeArea; }
    float getDotSize() const noexcept { return dotSize; }
    int getNumPoints() const noexcept { return numPoints; }
    bool isPrepared() const noexcept { return prepared; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getDrainCounter() const noexcept { return drainCounter; }
    const std::vector<Pair>& getReadPoints() const noexcept { return *readPoints; }
    const std::vector<Pair>& getWritePoints() const noexcept { return *writePoints; }

    static constexpr int maxPairsPerDrain = 100000;

private:
    void drainQueue() noexcept;

    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;
    int drainCounter = 0;
    juce::Rectangle<float> scopeArea;
    float dotSize = 1.0f;
    int numPoints = 0;
    bool prepared = false;
    std::vector<Pair> pointsA;
    std::vector<Pair> pointsB;
    std::vector<Pair>* readPoints = &pointsA;
    std::vector<Pair>* writePoints = &pointsB;
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vectorscope)
};
