/*
 * Turns the tool's argument list into a CommandLine, checking each value as it is read and
 * stopping at the first one it cannot use, with a message left in error. parseCommandLine walks
 * the arguments once. Options that take a value consume the next argument. --set and --text go
 * through splitSetting into ParameterSettings kept in order. Numeric options need isNumber plus a
 * range check, and the first bare argument replaces the default bundle.
 */
#include "CommandLine.h"

namespace QelmHost
{

namespace
{
    bool isNumber (const juce::String& text)
    {
        // Screens the characters because getDoubleValue reads what it can and gives 0 for the
        // rest, so "abc" fails here instead of passing as 0, while "0.5" or "1e-1" pass.
        return text.isNotEmpty() && text.containsOnly ("0123456789.+-eE") && text.containsAnyOf ("0123456789");
    }

    // Splits at the first '=', so "mix=a=b" gives id "mix" and value "a=b". A text setting needs
    // only a non-empty id; a numeric one must also read as a number from 0 to 1, so "mix=0.5"
    // passes and "mix=1.5" or "mix=" fail.
    bool splitSetting (const juce::String& argument, bool isText, ParameterSetting& setting)
    {
        if (! argument.contains ("="))
            return false;

        setting.id = argument.upToFirstOccurrenceOf ("=", false, false);
        setting.value = argument.fromFirstOccurrenceOf ("=", false, false);
        setting.isText = isText;

        if (setting.id.isEmpty())
            return false;

        if (isText)
            return true;

        const auto value = setting.value.getDoubleValue();
        return isNumber (setting.value) && value >= 0.0 && value <= 1.0;
    }
} // namespace

juce::String getUsage()
{
    return "usage: qelmhost [<bundle.vst3|bundle.lv2>] [--list] [--load-state <file>]"
           " [--set <id>=<0..1>]... [--text <id>=<text>]... [--save-state <file>]"
           " [--in <audio file>] [--out <wav file>] [--rate <Hz>] [--block <samples>] [--vary-blocks]"
           " [--channels 1|2] [--seconds <s>]";
}

bool parseCommandLine (const juce::StringArray& args, const juce::File& defaultBundle,
                       CommandLine& result, juce::String& error)
{
    result.bundle = defaultBundle;
    auto bundleGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto takesValue = juce::StringArray { "--load-state", "--save-state", "--in", "--out", "--set",
                                                    "--text", "--rate", "--block", "--channels", "--seconds" }
                                    .contains (arg);

        // Checked before reading, so an option such as "--out" given last is reported instead of
        // reading past the end.
        if (takesValue && i + 1 >= args.size())
        {
            error = arg + " needs a value";
            return false;
        }

        // The next argument is taken whatever it looks like, so "--out --list" names a file called
        // "--list" rather than setting the flag.
        const auto value = takesValue ? args[++i] : juce::String();
        // Only the file options call this; a relative path is resolved against the working
        // directory at parse time, and an absolute one stays as given.
        const auto file = [&value] { return juce::File::getCurrentWorkingDirectory().getChildFile (value); };

        if (arg == "--list")                 result.list = true;
        else if (arg == "--vary-blocks")     result.varyBlockSize = true;
        else if (arg == "--load-state")      result.stateToLoad = file();
        else if (arg == "--save-state")      result.stateToSave = file();
        else if (arg == "--in")              result.input = file();
        else if (arg == "--out")             result.output = file();
        else if (arg == "--set" || arg == "--text")
        {
            ParameterSetting setting;

            if (! splitSetting (value, arg == "--text", setting))
            {
                error = arg == "--set" ? "--set needs <id>=<normalised value from 0 to 1>, not \"" + value + "\""
                                       : "--text needs <id>=<text>, not \"" + value + "\"";
                return false;
            }

            result.settings.push_back (setting);
        }
        else if (arg == "--rate")
        {
            result.sampleRate = value.getDoubleValue();

            if (! isNumber (value) || result.sampleRate < 8000.0 || result.sampleRate > 384000.0)
            {
                error = "--rate needs a sample rate from 8000 to 384000 Hz, not \"" + value + "\"";
                return false;
            }
        }
        else if (arg == "--block")
        {
            result.blockSize = value.getIntValue();

            // Digits only, so "+512" or "512.0" are refused even though getIntValue could read
            // them; the empty case is tested on its own.
            if (! value.containsOnly ("0123456789") || value.isEmpty() || result.blockSize < 1 || result.blockSize > 8192)
            {
                error = "--block needs a block size from 1 to 8192 samples, not \"" + value + "\"";
                return false;
            }
        }
        else if (arg == "--channels")
        {
            // Compared as exact text, so "01" or "2.0" are refused.
            if (value != "1" && value != "2")
            {
                error = "--channels needs 1 or 2, not \"" + value + "\"";
                return false;
            }

            result.numChannels = value.getIntValue();
        }
        else if (arg == "--seconds")
        {
            result.seconds = value.getDoubleValue();

            if (! isNumber (value) || result.seconds <= 0.0 || result.seconds > 600.0)
            {
                error = "--seconds needs a length above 0 and up to 600 seconds, not \"" + value + "\"";
                return false;
            }
        }
        else if (arg.startsWith ("-") || bundleGiven)
        {
            // Reached by any other dash argument, or by a second bare argument, since only one
            // bundle is opened.
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
        else
        {
            result.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
            bundleGiven = true;
        }
    }

    // Checked after the loop because --in and --out may come in either order.
    if (result.input != juce::File() && result.output == juce::File())
    {
        error = "--in needs --out to say where the processed audio goes";
        return false;
    }

    return true;
}

} // namespace QelmHost
