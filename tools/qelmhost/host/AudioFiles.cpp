/*
 * Reads and writes the audio files the host processes and answers the path questions asked before
 * any plug-in work. readAudioFile loads a whole mono or stereo file into a float buffer along with
 * its rate. writeWavFile writes 32-bit WAV through a temporary file. canWriteTo and isSameFile
 * also serve Main's early checks, and writeWavFile repeats canWriteTo itself.
 */
#include "AudioFiles.h"

#include <filesystem>

namespace QelmHost
{

bool readAudioFile (const juce::File& file,
                    juce::AudioBuffer<float>& audio,
                    double& sampleRate,
                    juce::String& error)
{
    // Opening a stream first separates a file that cannot be read from one that opens but is in no
    // format the manager knows.
    if (! file.existsAsFile() || ! juce::FileInputStream (file).openedOk())
    {
        error = "cannot read input file " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "not an audio file: " + file.getFullPathName();
        return false;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "only mono and stereo files can be processed: " + file.getFullPathName()
                + " has " + juce::String (reader->numChannels) + " channels";
        return false;
    }

    // AudioBuffer sizes are int, so longer files are refused rather than cut short by the cast
    // below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "input file too long: " + file.getFullPathName();
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    audio.setSize ((int) reader->numChannels, length);

    if (! reader->read (&audio, 0, length, 0, true, true))
    {
        error = "cannot read the audio in " + file.getFullPathName();
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool writeWavFile (const juce::File& file,
                   const juce::AudioBuffer<float>& audio,
                   double sampleRate,
                   juce::String& error)
{
    // Set before any step so every early return carries it; it is cleared only on success.
    error = "cannot write output file " + file.getFullPathName();

    if (! canWriteTo (file))
        return false;

    juce::TemporaryFile temporary (file);

    {
        // The inner scope destroys the writer, and with it the stream, so the temporary file is
        // complete and closed before it replaces the target.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (! stream->openedOk())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) audio.getNumChannels(),
                                                                              32, {}, 0));
        // On this path the stream is still owned by its unique_ptr and is closed when the scope
        // ends.
        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    error.clear();
    return true;
}

bool canWriteTo (const juce::File& file)
{
    if (file.isDirectory())
        return false;

    // An existing file needs write access itself; a new one needs an existing, writable parent
    // folder.
    if (file.exists())
        return file.hasWriteAccess();

    const auto folder = file.getParentDirectory();
    return folder.isDirectory() && folder.hasWriteAccess();
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const fs::path pathA (a.getFullPathName().toStdString());
    const fs::path pathB (b.getFullPathName().toStdString());

    std::error_code ec;

    // equivalent needs both paths to exist and sees through symbolic and hard links.
    if (fs::exists (pathA, ec) && fs::exists (pathB, ec) && fs::equivalent (pathA, pathB, ec))
        return true;

    // For a path not yet created, comparing normalised paths still matches, say,
    // "/a/dir/../out.wav" with "/a/out.wav".
    const auto canonicalA = fs::weakly_canonical (pathA, ec);
    const auto canonicalB = fs::weakly_canonical (pathB, ec);

    return ! ec && canonicalA == canonicalB;
}

} // namespace QelmHost
