# The mends of JUCE's LV2 wrapper, for cmake/QelmFrameworkFixes.cmake.

#==================================================================================================
# JUCE 7.0.5's LV2 wrapper:
# - restoring a state, the base64 decoder sets aside as many bytes as the text's size prefix says
#   before it decodes, so a negative or impossible size throws std::bad_alloc into the host;
# - each block longer than the one before reallocates the wrapper's audio buffer on the render
#   thread, because it is resized keeping its content;
# - the host's maximum block length reaches the buffers as an int unchecked, so one that is not a
#   positive int (-1, 0x80000000) crashes the host or throws std::bad_alloc into it, and a huge one
#   sets aside gigabytes. Instantiation is refused for the first, as it is when the host names no
#   maximum, and the buffers are sized for 65536 samples at most: a longer block resizes them;
# - deletes an instance's processor on the host's thread while the plug-in's own message thread
#   may be inside one of its timer callbacks (the parameter state's): juce::Timer runs a callback
#   unlocked, so the callback went on in freed memory, or re-armed the freed timer for the next
#   tick. The processor, and what refers to it, is deleted under the MessageManagerLock, as the
#   VST3 wrapper releases its processor. While an editor is open the lock comes only when the
#   host's UI thread lets the plug-in run its messages, and a host may clean up on a thread of its
#   own while its UI thread waits for that thread: the lock is waited for one second at most
#   (source/mends/DeletionLock.h).
function (qelm_mend_lv2_client target)
    if (NOT TARGET ${target})
        return()
    endif()

    set (wrapper "LV2/juce_LV2_Client.cpp")
    set (installed "${QELM_JUCE_MODULES_DIR}/juce_audio_plugin_client/${wrapper}")
    set (applied "")

    qelm_read_framework_file (text "${installed}")
    qelm_mend_faults (text applied "${installed}"
        "refuses a saved state whose size its text cannot hold" [=[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
]=] [=[
        String text (static_cast<const char*> (data), (size_t) size);

        // Mended by QELM's build: a size prefix that the characters after it cannot hold (each
        // carries six bits at most) is refused before the decoder would set that much aside.
        if (const auto dot = text.indexOfChar ('.'); dot >= 0)
        {
            const auto encodedSize = (int64) text.substring (0, dot).getIntValue();
            const auto numCharacters = (int64) (text.length() - dot - 1);

            if (encodedSize < 0 || encodedSize * 4 > numCharacters * 3)
                return LV2_STATE_ERR_UNKNOWN;
        }

        MemoryBlock block;
        block.fromBase64Encoding (text);
]=])

    qelm_mend_faults (text applied "${installed}"
        "reuses its audio buffer for blocks of any length" [=[
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);
]=] [=[
        // Mended by QELM's build: keeping the content made every block longer than the one before
        // reallocate. The inputs are copied in below, and the channels beyond them held nothing
        // defined before either, so the memory sized for the largest block is reused instead.
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);
]=])

    qelm_mend_faults (text applied "${installed}"
        "refuses a maximum block length that is not a positive int, and sizes its buffers for 65536 samples at most" [=[
            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };
]=] [=[
            // Mended by QELM's build: the buffers are sized with the maximum as an int, so one
            // that is not a positive int is refused rather than crashing the host, and a huge one
            // sets aside no more than 65536 samples; run resizes them for a longer block.
            if (*blockSize <= 0 || *blockSize > std::numeric_limits<int>::max())
                return nullptr;

            return new LV2PluginInstance { sampleRate, jmin (*blockSize, (int64_t) 65536), pathToBundle, *mapFeature };
]=])

    qelm_mend_faults (text applied "${installed}"
        "deletes its processor under the MessageManagerLock, waited for one second at most" [=[
class LV2PluginInstance : private AudioProcessorListener
{
]=] [=[
#include "mends/DeletionLock.h"

class LV2PluginInstance : private AudioProcessorListener
{
]=] [=[
        prepare (sampleRate, (int) maxBlockSize);
    }
]=] [=[
        prepare (sampleRate, (int) maxBlockSize);
    }

    // Mended by QELM's build: the host deletes an instance on a thread of its own while the
    // plug-in's message thread may be inside a timer callback of the processor, which
    // juce::Timer lets run on as its timer is deleted on another thread. The lock is held until
    // the processor and the members after it are gone, and released before the message thread
    // may be stopped.
    ~LV2PluginInstance() override
    {
        deletionLock.enter();
    }
]=] [=[
    SharedResourcePointer<MessageThread> messageThread;
   #endif

    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
]=] [=[
    SharedResourcePointer<MessageThread> messageThread;
   #endif

    // Mended by QELM's build: taken by the destructor, so released after the members below.
    DeletionLock deletionLock;

    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
]=])

    if (applied)
        qelm_use_mended_wrapper (${target} LV2 "${wrapper}" text "${applied}")
    endif()
endfunction()
