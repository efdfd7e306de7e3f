# Mends for faults of the installed JUCE that reach our users. Each one writes a corrected copy of
# a framework file into the build tree only when the installed file still holds the faulty text,
# so a fixed JUCE builds unchanged; nothing of the framework's is kept in this repository.
#
# Configuring prints one line per mend applied. On the JUCE version whose faults these mends know,
# a faulty text that is not found means that the installed files differ from the ones the mends
# were written against, and configuring stops; on any other version it asks someone to check.
#
# Everything here is relative to this project's own folders, so that it also works when QELM is
# built as part of a larger project.

get_target_property (QELM_JUCE_MODULES_DIR juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set (QELM_FRAMEWORK_FIXES_DIR "${PROJECT_BINARY_DIR}/framework-fixes")
set (QELM_MENDED_JUCE_VERSION 7.0.5)

function (qelm_mend_not_applied problem)
    if (JUCE_VERSION VERSION_EQUAL QELM_MENDED_JUCE_VERSION)
        message (FATAL_ERROR "QELM: ${problem}. The faults of JUCE ${JUCE_VERSION} are known and must be "
                             "mended, so its installed files differ from the ones that "
                             "cmake/QelmFrameworkFixes.cmake expects: compare them and correct the mend.")
    else()
        message (WARNING "QELM: ${problem}. The mends in cmake/QelmFrameworkFixes.cmake were written for "
                         "JUCE ${QELM_MENDED_JUCE_VERSION}, this is JUCE ${JUCE_VERSION}: please check "
                         "whether it still has the fault, and correct or remove the mend.")
    endif()
endfunction()

# Reads an installed framework file with plain line ends, so that the faulty texts below match
# however the file ends its lines; a change to the file configures the build again.
function (qelm_read_framework_file out installed)
    set (${out} "" PARENT_SCOPE)

    if (NOT EXISTS "${installed}")
        qelm_mend_not_applied ("${installed} is not there to be mended")
        return()
    endif()

    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")
    file (READ "${installed}" text)
    string (REPLACE "\r\n" "\n" text "${text}")
    set (${out} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the faulty texts of one mend (after its description, pairs of a faulty text and its
# correction) in the variable named text_var when each occurs there exactly once, and then adds
# the description to the list named applied_var. A mend applies whole or not at all.
function (qelm_mend_faults text_var applied_var file mend)
    set (text "${${text_var}}")
    math (EXPR last "${ARGC} - 1")

    foreach (index RANGE 4 ${last} 2)
        math (EXPR next "${index} + 1")
        set (faulty "${ARGV${index}}")

        string (FIND "${text}" "${faulty}" first)
        string (FIND "${text}" "${faulty}" final REVERSE)

        if (first EQUAL -1)
            qelm_mend_not_applied ("${file} does not hold a faulty text of the mend that ${mend}")
            return()
        elseif (NOT first EQUAL final)
            qelm_mend_not_applied ("${file} holds a faulty text of the mend that ${mend} more than once")
            return()
        endif()

        string (REPLACE "${faulty}" "${ARGV${next}}" text "${text}")
    endforeach()

    set (${text_var} "${text}" PARENT_SCOPE)
    set (${applied_var} ${${applied_var}} "${mend}" PARENT_SCOPE)
endfunction()

function (qelm_report_mends subject applied)
    foreach (mend IN LISTS applied)
        message (STATUS "QELM: mended: ${subject} ${mend}")
    endforeach()
endfunction()

# Rewritten only when it differs, so that configuring again rebuilds nothing.
function (qelm_write_if_changed path text)
    set (current "")
    if (EXISTS "${path}")
        file (READ "${path}" current)
    endif()
    if (NOT current STREQUAL text)
        file (WRITE "${path}" "${text}")
    endif()
endfunction()

# A copy compiled from elsewhere must still find the files that the original includes by a path
# relative to its own folder: those includes get the installed file's full path, except `keep`.
function (qelm_pin_relative_includes text_var folder keep)
    set (text "${${text_var}}")
    string (REGEX MATCHALL "#include \"[^\"]+\"" directives "${text}")
    list (REMOVE_DUPLICATES directives)

    foreach (directive IN LISTS directives)
        string (REGEX REPLACE "^#include \"([^\"]+)\"$" "\\1" included "${directive}")
        cmake_path (APPEND folder "${included}" OUTPUT_VARIABLE beside)
        cmake_path (NORMAL_PATH beside)

        if (NOT included STREQUAL keep AND EXISTS "${beside}")
            string (REPLACE "${directive}" "#include \"${beside}\"" text "${text}")
        endif()
    endforeach()

    set (${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Every format target gets every one of JUCE's plug-in entry files through its interface target
# juce_audio_plugin_client_<format>, and compiles the other formats' files to nothing. An entry
# file includes its wrapper by a path relative to itself. A mended wrapper therefore goes beside a
# copy of the entry file that only the format target compiles, and the installed entry file is
# kept out of the targets in the plug-in's folder.
function (qelm_use_mended_wrapper target format wrapper text_var applied)
    set (client "${QELM_JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set (entry_name "juce_audio_plugin_client_${format}.cpp")

    get_target_property (interface_sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list (FILTER interface_sources INCLUDE REGEX "/${entry_name}$")
    list (LENGTH interface_sources found)

    if (NOT found EQUAL 1)
        qelm_mend_not_applied ("JUCE's ${format} target does not compile ${entry_name}, so ${wrapper} cannot be mended")
        return()
    endif()

    qelm_read_framework_file (entry "${interface_sources}")
    string (FIND "${entry}" "#include \"${wrapper}\"" position)

    if (position EQUAL -1)
        qelm_mend_not_applied ("${entry_name} does not include ${wrapper}, so the wrapper cannot be mended")
        return()
    endif()

    set (mended "${${text_var}}")
    get_filename_component (wrapper_folder "${client}/${wrapper}" DIRECTORY)
    qelm_pin_relative_includes (mended "${wrapper_folder}" "")
    qelm_pin_relative_includes (entry "${client}" "${wrapper}")

    set (folder "${QELM_FRAMEWORK_FIXES_DIR}/${target}")
    qelm_write_if_changed ("${folder}/${wrapper}" "${mended}")
    qelm_write_if_changed ("${folder}/${entry_name}" "${entry}")

    set_source_files_properties ("${interface_sources}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${folder}/${entry_name}")
    qelm_report_mends ("the ${format} wrapper" "${applied}")
endfunction()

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
#   up, allocating nothing.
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
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        processSetup = newSetup;
]=] [=[
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        // Mended by QELM's build: the scratch buffers are sized for the largest block, so one
        // that is not positive keeps the last one set up, and a huge one is set up as a size that
        // processAudioInPieces takes longer blocks in. The rest of the setup applies as given.
        const auto lastMaximum = processSetup.maxSamplesPerBlock;
        processSetup = newSetup;

        if (newSetup.maxSamplesPerBlock <= 0)
            processSetup.maxSamplesPerBlock = lastMaximum;
        else
            processSetup.maxSamplesPerBlock = jmin (newSetup.maxSamplesPerBlock, (int32) 65536);
]=] [=[
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };
]=] [=[
    // Mended by QELM's build: processAudio copies the host's channels into scratch buffers that
    // hold the largest block set up, and a longer block overflowed them. Such a block is processed
    // in pieces of that size, each seen through copies of the host's bus descriptions whose
    // channel pointers start at the piece, with the MIDI events that fall in it. preparePlugin
    // sizes the copies and the MIDI buffers, so the render thread allocates nothing.
    template <typename FloatType>
    void processAudioInPieces (Vst::ProcessData& data)
    {
        auto& channels = std::get<std::vector<FloatType*>> (pieceChannels);
        size_t numBuses = 0, numChannels = 0;

        const auto copyBuses = [&] (Vst::AudioBusBuffers*& buses, int32 count)
        {
            if (buses == nullptr || count <= 0)
                return true;

            if ((size_t) count > pieceBuses.size() - numBuses)
                return false;

            auto* copies = pieceBuses.data() + numBuses;

            for (int32 i = 0; i < count; ++i)
            {
                copies[i] = buses[i];
                auto& pointers = getAudioBusPointer (detail::Tag<FloatType>{}, copies[i]);

                if (pointers == nullptr)
                    continue;

                if (copies[i].numChannels < 0 || (size_t) copies[i].numChannels > channels.size() - numChannels)
                    return false;

                std::copy (pointers, pointers + copies[i].numChannels, channels.data() + numChannels);
                pointers = channels.data() + numChannels;
                numChannels += (size_t) copies[i].numChannels;
            }

            numBuses += (size_t) count;
            buses = copies;
            return true;
        };

        auto piece = data;

        if (! copyBuses (piece.inputs, piece.numInputs) || ! copyBuses (piece.outputs, piece.numOutputs))
        {
            // More buses or channels than the plug-in has: silence, as for any layout it cannot map.
            for (int32 i = 0; data.outputs != nullptr && i < data.numOutputs; ++i)
                if (auto** pointers = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[i]))
                    for (int32 channel = 0; channel < data.outputs[i].numChannels; ++channel)
                        if (pointers[channel] != nullptr)
                            FloatVectorOperations::clear (pointers[channel], data.numSamples);

            return;
        }

        blockMidiIn.swapWith (midiBuffer);
        blockMidiOut.clear();

        for (int32 start = 0; start < data.numSamples;)
        {
            piece.numSamples = jmin (processSetup.maxSamplesPerBlock, data.numSamples - start);

            midiBuffer.clear();
            midiBuffer.addEvents (blockMidiIn, start, piece.numSamples, -start);
            processAudio<FloatType> (piece);
            blockMidiOut.addEvents (midiBuffer, 0, piece.numSamples, start);

            for (size_t i = 0; i < numChannels; ++i)
                if (channels[i] != nullptr)
                    channels[i] += piece.numSamples;

            start += piece.numSamples;
        }

        midiBuffer.swapWith (blockMidiOut);
    }

    std::vector<Vst::AudioBusBuffers> pieceBuses;
    std::tuple<std::vector<float*>, std::vector<double*>> pieceChannels;
    MidiBuffer blockMidiIn, blockMidiOut;

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        // Mended by QELM's build: a negative number of samples is no block at all, and a block
        // longer than the scratch buffers goes in pieces.
        if (data.numSamples < 0)
            return;

        if (data.numSamples > processSetup.maxSamplesPerBlock)
        {
            processAudioInPieces<FloatType> (data);
            return;
        }

        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };
]=] [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);
]=] [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);

        // Mended by QELM's build: room for processAudioInPieces.
        size_t numChannels = 0;

        for (const auto* map : { &bufferMapper.getInputMap(), &bufferMapper.getOutputMap() })
            for (const auto& mapping : *map)
                numChannels += mapping.size();

        pieceBuses.resize (bufferMapper.getInputMap().size() + bufferMapper.getOutputMap().size());
        std::get<0> (pieceChannels).resize (numChannels);
        std::get<1> (pieceChannels).resize (numChannels);
        blockMidiIn.ensureSize (2048);
        blockMidiOut.ensureSize (2048);
]=])

    if (applied)
        qelm_use_mended_wrapper (${target} VST3 "${wrapper}" text "${applied}")
    endif()
endfunction()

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
#   VST3 wrapper releases its processor.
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
        "deletes its processor under the MessageManagerLock" [=[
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
        deletionLock.emplace();
    }
]=] [=[
    SharedResourcePointer<MessageThread> messageThread;
   #endif

    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
]=] [=[
    SharedResourcePointer<MessageThread> messageThread;
   #endif

    // Mended by QELM's build: taken by the destructor, so released after the members below.
    std::optional<MessageManagerLock> deletionLock;

    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
]=])

    if (applied)
        qelm_use_mended_wrapper (${target} LV2 "${wrapper}" text "${applied}")
    endif()
endfunction()

qelm_mend_vst3_common (QELM_VST3)
qelm_mend_vst3_wrapper (QELM_VST3)
qelm_mend_lv2_client (QELM_LV2)
