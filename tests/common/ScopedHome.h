#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

/** Sets HOME to any text for as long as it lives, and then back to what it was (or unset). */
class ScopedHomeValue
{
public:
    explicit ScopedHomeValue (const std::string& value)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;

        setenv ("HOME", value.c_str(), 1);
    }

    ~ScopedHomeValue()
    {
        if (previous.has_value())
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
    }

private:
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedHomeValue)
};

/** Values of HOME that are no absolute path, which a process may still be started with. */
inline const char* const homesThatAreNoAbsolutePath[] { "~", "~/x", "relative", "" };

/** Points HOME at a fresh, empty folder for as long as it lives, so that whatever the code under
    test keeps in the user's preferences lands there and never in the real home folder.
*/
class ScopedHome
{
public:
    ScopedHome()
        // Test processes run side by side, so the name must be unique among them too.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("qelm-home-" + juce::Uuid().toString())),
          value (folder.getFullPathName().toStdString())
    {
        folder.createDirectory();
    }

    ~ScopedHome()
    {
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Where the plug-in's user preferences live under this home. */
    juce::File getPreferencesFile() const { return folder.getChildFile (".config/Quarnel/QELM.preferences"); }

private:
    juce::File folder;
    ScopedHomeValue value;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
