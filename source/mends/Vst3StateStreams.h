#pragma once

// Included by QELM's mended copy of JUCE's VST3 wrapper inside namespace juce: it uses the
// Steinberg SDK's types as the wrapper does and includes nothing itself.

/** Reading a host's state stream in the VST3 wrapper's setState. VST3 lets a read give fewer bytes
    than asked for, so each one goes after the last. A read that reports more bytes than it was
    asked for cannot say which of them it wrote: such a stream is refused, and nothing of it is
    restored.
*/
namespace Vst3StateStreams
{
    /** Fills the block, sized as the stream says it is, one read after another until it is full
        or a read gives nothing or fails, and shrinks it to what was read (hosts have given sizes
        larger than their data). False when nothing was read or the stream is refused; a refused
        stream is left at its end, so that the wrapper's reader for streams of unknown size, which
        it tries next, finds nothing more in it.
    */
    inline bool readSized (IBStream& stream, MemoryBlock& block)
    {
        auto* bytes = static_cast<char*> (block.getData());
        size_t numRead = 0;

        while (numRead < block.getSize())
        {
            // The wrapper takes sizes under 100 MiB only.
            const auto asked = (Steinberg::int32) (block.getSize() - numRead);
            Steinberg::int32 count = 0;
            const auto status = stream.read (bytes + numRead, asked, &count);

            if (count > asked)
            {
                stream.seek (0, IBStream::kIBSeekEnd, nullptr);
                return false;
            }

            if (status != kResultOk || count <= 0)
                break;

            numRead += (size_t) count;
        }

        block.setSize (numRead);
        return numRead > 0;
    }

    /** Appends what is left of the stream to `data`, 4096 bytes a read at most, until a read gives
        nothing or fails; WaveLab's reads report failure while they give data, so their status is
        not looked at when `ignoreStatus` is set. False when the stream is refused.
    */
    inline bool readUnsized (IBStream& stream, MemoryOutputStream& data, bool ignoreStatus)
    {
        constexpr Steinberg::int32 bytesPerRead = 4096;
        HeapBlock<char> buffer (bytesPerRead);

        for (;;)
        {
            Steinberg::int32 count = 0;
            const auto status = stream.read (buffer, bytesPerRead, &count);

            if (count > bytesPerRead)
                return false;

            if (count <= 0 || (status != kResultTrue && ! ignoreStatus))
                return true;

            data.write (buffer, (size_t) count);
        }
    }
} // namespace Vst3StateStreams
