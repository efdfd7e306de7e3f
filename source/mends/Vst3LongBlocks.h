#pragma once

// Included by QELM's mended copy of JUCE's VST3 wrapper inside namespace juce, ahead of the
// wrapper's component: it uses the wrapper's own types and includes nothing itself.

/** The VST3 wrapper copies the host's channels into scratch buffers that hold the largest block
    set up, and a longer block overflowed them. Such a block is processed in pieces of that size,
    each seen through copies of the host's bus descriptions whose channel pointers start at the
    piece, with the MIDI events that fall in it. prepare() sizes the copies and the MIDI buffers,
    so the render thread allocates nothing.
*/
class Vst3LongBlocks
{
public:
    /** Makes room for the buses and channels of the mapper's layout; called where the wrapper
        prepares its scratch buffers, never on the render thread.
    */
    void prepare (const ClientBufferMapper& mapper)
    {
        size_t numChannels = 0;

        for (const auto* map : { &mapper.getInputMap(), &mapper.getOutputMap() })
            for (const auto& mapping : *map)
                numChannels += mapping.size();

        buses.resize (mapper.getInputMap().size() + mapper.getOutputMap().size());
        std::get<0> (channels).resize (numChannels);
        std::get<1> (channels).resize (numChannels);
        blockMidiIn.ensureSize (2048);
        blockMidiOut.ensureSize (2048);
    }

    /** The host's setup with a largest block that the scratch buffers can be sized for: one that
        is not positive keeps `lastMaximum`, and a huge one becomes 65536 samples, longer blocks
        going in pieces. The wrapper stores it whole, so that a host calling setupProcessing while
        process runs, as it must not, still never lets process see a maximum out of range.
    */
    static Vst::ProcessSetup withUsableMaximum (const Vst::ProcessSetup& requested, Steinberg::int32 lastMaximum)
    {
        auto setup = requested;
        setup.maxSamplesPerBlock = requested.maxSamplesPerBlock > 0 ? jmin (requested.maxSamplesPerBlock, (Steinberg::int32) 65536)
                                                                    : lastMaximum;
        return setup;
    }

    /** Hands processBlock a block of at most `maximum` samples as it is, and a longer one in
        pieces of `maximum` samples, with `midi` (the wrapper's MIDI buffer) holding each piece's
        events. The wrapper reads its maximum once per block, and a piece is one sample long at
        least whatever it read. A negative number of samples is no block at all.
    */
    template <typename FloatType, typename ProcessBlock>
    void process (Vst::ProcessData& data, Steinberg::int32 maximum, MidiBuffer& midi, ProcessBlock&& processBlock)
    {
        if (data.numSamples < 0)
            return;

        const auto pieceLength = jmax ((Steinberg::int32) 1, maximum);

        if (data.numSamples <= pieceLength)
            processBlock (data);
        else
            processInPieces<FloatType> (data, pieceLength, midi, processBlock);
    }

private:
    template <typename FloatType, typename ProcessBlock>
    void processInPieces (Vst::ProcessData& data, Steinberg::int32 pieceLength, MidiBuffer& midi, ProcessBlock& processBlock)
    {
        auto& pointers = std::get<std::vector<FloatType*>> (channels);
        size_t numBuses = 0, numChannels = 0;

        const auto copyBuses = [&] (Vst::AudioBusBuffers*& hostBuses, Steinberg::int32 count)
        {
            if (hostBuses == nullptr || count <= 0)
                return true;

            if ((size_t) count > buses.size() - numBuses)
                return false;

            auto* copies = buses.data() + numBuses;

            for (Steinberg::int32 i = 0; i < count; ++i)
            {
                copies[i] = hostBuses[i];
                auto& busPointers = getAudioBusPointer (detail::Tag<FloatType>{}, copies[i]);

                if (busPointers == nullptr)
                    continue;

                if (copies[i].numChannels < 0 || (size_t) copies[i].numChannels > pointers.size() - numChannels)
                    return false;

                std::copy (busPointers, busPointers + copies[i].numChannels, pointers.data() + numChannels);
                busPointers = pointers.data() + numChannels;
                numChannels += (size_t) copies[i].numChannels;
            }

            numBuses += (size_t) count;
            hostBuses = copies;
            return true;
        };

        auto piece = data;

        if (! copyBuses (piece.inputs, piece.numInputs) || ! copyBuses (piece.outputs, piece.numOutputs))
        {
            // More buses or channels than the plug-in has: silence, as for any layout it cannot map.
            for (Steinberg::int32 i = 0; data.outputs != nullptr && i < data.numOutputs; ++i)
                if (auto** hostPointers = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[i]))
                    for (Steinberg::int32 channel = 0; channel < data.outputs[i].numChannels; ++channel)
                        if (hostPointers[channel] != nullptr)
                            FloatVectorOperations::clear (hostPointers[channel], data.numSamples);

            return;
        }

        blockMidiIn.swapWith (midi);
        blockMidiOut.clear();

        for (Steinberg::int32 start = 0; start < data.numSamples;)
        {
            piece.numSamples = jmin (pieceLength, data.numSamples - start);

            midi.clear();
            midi.addEvents (blockMidiIn, start, piece.numSamples, -start);
            processBlock (piece);
            blockMidiOut.addEvents (midi, 0, piece.numSamples, start);

            for (size_t i = 0; i < numChannels; ++i)
                if (pointers[i] != nullptr)
                    pointers[i] += piece.numSamples;

            start += piece.numSamples;
        }

        midi.swapWith (blockMidiOut);
    }

    std::vector<Vst::AudioBusBuffers> buses;
    std::tuple<std::vector<float*>, std::vector<double*>> channels;
    MidiBuffer blockMidiIn, blockMidiOut;
};
