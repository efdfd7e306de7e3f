# The mends of JUCE's VST3 wrapper, for cmake/QelmFrameworkFixes.cmake.

#==================================================================================================
# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping, std::vector included, in
# every process call: an allocation on the render thread in every host. Binding a reference
# instead leaves the behaviour as it is. The wrapper includes the header with angle brackets, so a
# folder ahead of the installed modules on the VST3 target's include path replaces it there alone.
function (qelm_mend_vst3_common target)
    if (NOT TARGET ${target})
        return()
    endif()

    set (relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set (installed "${QELM_JUCE_MODULES_DIR}/${relative}")
    set (applied "")

    qelm_read_framework_file (text "${installed}")
    qelm_mend_faults (text applied "${installed}"
        "copies no channel mapping in each block"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    if (NOT applied)
        return()
    endif()

    set (folder "${QELM_FRAMEWORK_FIXES_DIR}/vst3")
    qelm_write_if_changed ("${folder}/${relative}" "${text}")

    target_include_directories (${target} BEFORE PRIVATE "${folder}")
    qelm_report_mends ("the VST3 wrapper" "${applied}")
endfunction()

#==================================================================================================
# JUCE 7.0.5's VST3 wrapper:
# - takes the size of its private-data block from the end of a saved state and subtracts it
#   unchecked, so a state from elsewhere with a size that the data cannot hold makes it read at a
#   wild address and crash the host. A block whose size does not fit is no block that the wrapper
#   wrote: such data goes to the plug-in whole, as data without a block does;
# - reads any private-data block with ValueTree::readFromData, which believes every count in the
#   bytes: a block from elsewhere claiming billions of elements or nested deeply runs the host out
#   of memory or stack. The wrapper writes one small tree with one boolean, so the host's bypass is
#   restored only from a block equal to one of the two it writes, and any other block is ignored;
# - sizes its scratch buffers for the largest block that the host sets up and never checks a block
#   against them: a longer block overflows the heap, a largest block of 0 leaves them empty and a
#   negative one throws std::bad_alloc into the host. A largest block that is not positive keeps
#   the one set up before (refusing the setup would leave the host's new sample rate unused), a
#   huge one is set up as 65536 samples, and a longer block is processed in pieces of the size set
#   up, allocating nothing (source/mends/Vst3LongBlocks.h). The largest block is clamped
#   before it is stored and read once per block, so that a host calling setupProcessing while
#   process runs cannot make a piece empty or negative;
# - reads a state stream of known size with every read to the start of its block, so a stream
#   that gives fewer bytes a read than asked for, as VST3 allows, restores garbage, and trusts the
#   count a stream reports, so one reporting more than asked for reads beyond its buffers. Each
#   read now goes after the last, and a stream reporting more than asked for is refused whole
#   (source/mends/Vst3StateStreams.h);
# - on Linux releases each of its component's processor, edit controller and host under the
#   MessageManagerLock, waiting for it without end. While an editor is attached the plug-in's
#   messages run only from the host's run loop on its UI thread, and a host may release the
#   component on a thread of its own while its UI thread waits for that thread: the release hung
#   for good. The component releases the three under one lock waited for one second at most
#   (source/mends/DeletionLock.h), and the wrapper's other releases wait as long at most.
function (qelm_mend_vst3_wrapper target)
    if (NOT TARGET ${target})
        return()
    endif()

    set (wrapper "VST3/juce_VST3_Wrapper.cpp")
    set (installed "${QELM_JUCE_MODULES_DIR}/juce_audio_plugin_client/${wrapper}")
    set (applied "")

    qelm_read_framework_file (text "${installed}")
    qelm_mend_faults (text applied "${installed}"
        "checks the size of its private data in a saved state" [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Mended by QELM's build: a size that the data cannot hold marks no block written
                // by this wrapper, so the data goes to the plug-in whole, as data without one does.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                {
                    pluginInstance->setStateInformation (data, sizeAsInt);
                    return;
                }

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])

    qelm_mend_faults (text applied "${installed}"
        "restores its bypass only from a private-data block that it writes itself" [=[
    void writeJucePrivateStateInformation (MemoryOutputStream& out)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            ValueTree privateData (kJucePrivateDataIdentifier);

            // for now we only store the bypass value
            privateData.setProperty ("Bypass", var (isBypassed()), nullptr);
            privateData.writeToStream (out);
        }
    }

    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }
]=] [=[
    static void writeJucePrivateState (MemoryOutputStream& out, bool bypassed)
    {
        ValueTree privateData (kJucePrivateDataIdentifier);

        // for now we only store the bypass value
        privateData.setProperty ("Bypass", var (bypassed), nullptr);
        privateData.writeToStream (out);
    }

    void writeJucePrivateStateInformation (MemoryOutputStream& out)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
            writeJucePrivateState (out, isBypassed());
    }

    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                // Mended by QELM's build: ValueTree::readFromData believes every count in the
                // bytes, so only a block equal to one that this wrapper writes is taken; any
                // other block leaves the bypass as it is.
                for (const auto bypassed : { false, true })
                {
                    MemoryOutputStream written;
                    writeJucePrivateState (written, bypassed);

                    if (written.getDataSize() == static_cast<size_t> (sizeInBytes)
                         && std::memcmp (written.getData(), data, written.getDataSize()) == 0)
                    {
                        setBypassed (bypassed);
                        return;
                    }
                }
            }
        }
    }
]=])

    qelm_mend_faults (text applied "${installed}"
        "processes a block longer than set up in pieces, and sets up a positive largest block of 65536 samples at most" [=[
using namespace Steinberg;
]=] [=[
using namespace Steinberg;

// Mended by QELM's build: blocks longer than the wrapper's scratch buffers go in pieces.
#include "mends/Vst3LongBlocks.h"
]=] [=[
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        processSetup = newSetup;
]=] [=[
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        // Mended by QELM's build: stored with a largest block that the scratch buffers can hold.
        processSetup = Vst3LongBlocks::withUsableMaximum (newSetup, processSetup.maxSamplesPerBlock);
]=] [=[
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };
]=] [=[
    // Mended by QELM's build: a block longer than the scratch buffers goes in pieces that fit.
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        longBlocks.process<FloatType> (data, processSetup.maxSamplesPerBlock, midiBuffer,
                                   [this] (Vst::ProcessData& fits) { processAudioThatFits<FloatType> (fits); });
    }

    Vst3LongBlocks longBlocks;

    template <typename FloatType>
    void processAudioThatFits (Vst::ProcessData& data)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };
]=] [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);
]=] [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);
        longBlocks.prepare (bufferMapper); // Mended by QELM's build: room for the pieces.
]=])

    qelm_mend_faults (text applied "${installed}"
        "reads a state stream one read after another, and refuses one that reports more bytes than asked" [=[
using namespace Steinberg;
]=] [=[
using namespace Steinberg;

// Mended by QELM's build: a host's state stream read one read after another.
#include "mends/Vst3StateStreams.h"
]=] [=[
            // turns out that Cubase 9 might give you the incorrect stream size :-(
            Steinberg::int32 bytesRead = 1;
            int len;

            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;

            if (len == 0)
                return false;

            block.setSize (static_cast<size_t> (len));
]=] [=[
            // turns out that Cubase 9 might give you the incorrect stream size :-(
            // Mended by QELM's build: each read went to the block's start, so a stream that gives
            // fewer bytes a read than asked for, as VST3 allows, garbled the state.
            if (! Vst3StateStreams::readSized (*state, block))
                return false;
]=] [=[
        MemoryOutputStream allData;

        {
            const size_t bytesPerBlock = 4096;
            HeapBlock<char> buffer (bytesPerBlock);

            for (;;)
            {
                Steinberg::int32 bytesRead = 0;
                auto status = state->read (buffer, (Steinberg::int32) bytesPerBlock, &bytesRead);

                if (bytesRead <= 0 || (status != kResultTrue && ! getHostType().isWavelab()))
                    break;

                allData.write (buffer, static_cast<size_t> (bytesRead));
            }
        }
]=] [=[
        MemoryOutputStream allData;

        // Mended by QELM's build: a count past what was asked for read beyond the buffer.
        if (! Vst3StateStreams::readUnsized (*state, allData, getHostType().isWavelab()))
            return false;
]=])

    qelm_mend_faults (text applied "${installed}"
        "releases its component under the MessageManagerLock, waited for one second at most" [=[
class JuceVST3Component : public Vst::IComponent,
]=] [=[
#include "mends/DeletionLock.h"

class JuceVST3Component : public Vst::IComponent,
]=] [=[
        if (pluginInstance != nullptr)
            if (pluginInstance->getPlayHead() == this)
                pluginInstance->setPlayHead (nullptr);
    }
]=] [=[
        if (pluginInstance != nullptr)
            if (pluginInstance->getPlayHead() == this)
                pluginInstance->setPlayHead (nullptr);

       #if JUCE_LINUX || JUCE_BSD
        // Mended by QELM's build: released under one lock, rather than each under a lock of its
        // own that their destructors would wait for one after the other.
        deletionLock.enter();
        juceVST3EditController = {};
        comPluginInstance = {};
        host = {};
       #endif
    }
]=] [=[
        ~LockedVSTComSmartPtr()
        {
            const MessageManagerLock mmLock;
            ptr = {};
        }
]=] [=[
        // Mended by QELM's build: one that holds nothing needs no lock.
        ~LockedVSTComSmartPtr()
        {
            if (ptr.get() == nullptr)
                return;

            DeletionLock lock;
            lock.enter();
            ptr = {};
        }
]=] [=[
    LockedVSTComSmartPtr<Vst::IHostApplication> host;
]=] [=[
    // Mended by QELM's build: held from the destructor until the members below are gone.
    DeletionLock deletionLock;

    LockedVSTComSmartPtr<Vst::IHostApplication> host;
]=])

    if (applied)
        qelm_use_mended_wrapper (${target} VST3 "${wrapper}" text "${applied}")
    endif()
endfunction()
