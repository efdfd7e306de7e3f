#pragma once

namespace QN
{

/** The per-user interface preferences (window size, theme, refresh rate, custom colours), kept in
    one XML file per user with a read-only all-users file as fallback. Not part of the plug-in state:
    every instance of the plug-in shares these.

    Owners write a key as getUserSettings()->setValue (key, value) followed by saveIfNeeded(), and
    read it with getUserSettings()->getIntValue (key, default) or getValue (key, default).

    On Linux the files live where desktop users expect configuration:
    ~/.config/<folder>/<name>.preferences and /etc/xdg/<folder>/<name>.preferences; elsewhere the
    framework's own locations are used (on macOS ~/Library/Application Support/<folder>/ and the same
    under /Library/).

    The framework's own reader never sees either file: every text passes XmlGuard first, and a file
    that is refused, cut short or otherwise unreadable as a whole counts as damaged. Its good
    entries are kept, and its bytes as read are kept aside, next to the file with ".damaged"
    appended, by the first save that replaces it. Only a regular file is read or replaced: with
    anything else at the path or at the end of its links (a FIFO, a device, a folder) the store
    runs on its defaults and its saves fail quietly.

    Several stores may share the user file (two windows, in one host or in two). Each save merges:
    under the preferences lock (see PreferencesLock) it takes the file as it is on disk now and
    applies only the keys this store has changed since it last read them, so no window undoes
    another's choices; a change to any custom colour writes the whole set of four as this store
    holds it. A store answers with what the files held when it opened them, plus its own changes;
    after each save it holds the user file as saved.

    Saves write a temporary file and rename it over the old one only once all of it has arrived,
    and never write more than the reader takes whole: the program's own keys come first and
    foreign entries past the format's limits are dropped. A symbolic link stays a link: the file
    at the end of its chain, as the system finds it, is replaced (and made, if the link dangles),
    and the new file keeps the old one's permission bits.
*/
class PreferencesManager
{
public:
    explicit PreferencesManager (const juce::String& pluginName);

    /** Uses the given files instead of the platform's locations. */
    PreferencesManager (const juce::String& pluginName, const juce::File& userFile, const juce::File& allUsersFile);

    ~PreferencesManager();

    //==============================================================================
    /** The user's file; the first call opens and reads both files. The framework's object is
        given no file of its own (its getFile() is empty; see getUserFile()), so that none of its
        own reads and writes can reach the files.
    */
    juce::PropertiesFile* getUserSettings();

    /** Writes the user file if it has unsaved changes; a failed write stays pending for the next call. */
    bool saveIfNeeded();

    const juce::PropertiesFile::Options& getStorageParameters() const noexcept { return options; }
    const juce::File& getUserFile() const noexcept { return userFile; }
    const juce::File& getAllUsersFile() const noexcept { return allUsersFile; }

    //==============================================================================
    static juce::PropertiesFile::Options makeOptions (const juce::String& pluginName);
    static juce::File defaultUserFile (const juce::PropertiesFile::Options& options);
    static juce::File defaultAllUsersFile (const juce::PropertiesFile::Options& options);

private:
    class UserFile;

    void openFiles();

    juce::PropertiesFile::Options options;
    juce::File userFile, allUsersFile;

    // The user file refers to the all-users file as its fallback, so it is declared last and closed first.
    std::unique_ptr<juce::PropertiesFile> allUsersProps;
    std::unique_ptr<UserFile> userProps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesManager)
};

} // namespace QN
