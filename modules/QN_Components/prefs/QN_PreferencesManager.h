#pragma once

namespace QN
{

/** A program's per-user preferences, kept in one XML file per user with a read-only all-users
    file as fallback. Not part of the plug-in state: every instance of the plug-in shares these.
    The store lives on the message thread.

    Owners write a key as getUserSettings()->setValue (key, value) followed by saveIfNeeded(), and
    read it with getUserSettings()->getIntValue (key, default) or getValue (key, default). The
    owner names its keys: those written first, so that no other entry takes their room, and the
    sets of keys that are always saved together.

    On Linux the files live where desktop users expect configuration:
    $HOME/.config/<folder>/<name>.preferences and /etc/xdg/<folder>/<name>.preferences; on macOS
    $HOME/Library/Application Support/<folder>/ and the same under /Library/. A HOME that is not an
    absolute path leaves the store in memory only.

    The framework's own reader never sees either file: every text passes XmlGuard first, and a file
    that is refused, cut short or otherwise unreadable as a whole counts as damaged. Its good
    entries are kept, and its bytes as read are kept aside, private to the user, beside the file
    with ".damaged" appended, by the first save that replaces it. Only a regular file is read or
    replaced (see RegularFile): with anything else at the path or at the end of its links the
    store runs on its defaults and its saves fail quietly.

    A change is saved at once. Several stores may share the user file (two windows, in one host or
    in two): each save takes the file's lock (see RegularFile::Lock), takes the file as it is on
    disk now and applies only the keys this store has changed since it last read them, each set
    of keys saved together whole, so no window undoes another's choices. A store answers with
    what the files held when it opened them, plus its own changes; after each save it holds the
    user file as saved.

    A save never waits long for the lock: one that cannot have it soon stays pending and is
    retried by the store every second, and once more, waiting up to a second, when the store is
    destroyed. Saves write a temporary file and rename it over the old one only once all of it is
    on the disk, and never write more than the reader takes whole. A symbolic link stays a link:
    the file at the end of its chain is replaced (and made, if the link dangles), and the new file
    keeps the old one's permission bits and group.
*/
class PreferencesManager : private juce::Timer
{
public:
    /** The owner's keys. */
    struct Keys
    {
        /** The program's own keys, which a file keeps room for before any other. */
        juce::StringArray own;

        /** Keys that are shown as one whole, such as the colours of a theme: a change to any of
            them saves all of the set as this store holds it, so that two windows never leave a
            mix of their sets in the file.
        */
        std::vector<juce::StringArray> savedTogether;
    };

    /** The files' paths as the system's bytes; an empty user path keeps the store in memory only. */
    struct Files
    {
        std::string user, allUsers;
    };

    /** The files of the program in the platform's places, for the given product name. */
    static Files defaultFiles (const juce::String& pluginName);

    explicit PreferencesManager (const juce::String& pluginName, Keys keys = {});
    explicit PreferencesManager (Files files, Keys keys = {});

    ~PreferencesManager() override;

    //==============================================================================
    /** The user's settings, with the all-users file's as fallback. */
    juce::PropertySet* getUserSettings() noexcept { return &user; }

    /** Writes the user file if it has unsaved changes; a failed write stays pending and is retried. */
    bool saveIfNeeded();

    bool needsToBeSaved() const noexcept { return pending; }

    const Files& getFiles() const noexcept { return files; }

private:
    /** The user's keys; a change to any of them is saved at once. */
    class UserSettings : public juce::PropertySet
    {
    public:
        explicit UserSettings (PreferencesManager& o) : juce::PropertySet (true), owner (o) {}

    protected:
        void propertyChanged() override;

    private:
        PreferencesManager& owner;
    };

    bool save (int lockTimeoutMs);
    bool mergeChangesIntoFile (int lockTimeoutMs);
    juce::StringArray changedKeys();
    void adopt (const juce::StringPairArray& entries);
    void timerCallback() override;

    const Files files;
    const Keys keys;
    juce::PropertySet allUsers { true };
    UserSettings user { *this };
    juce::StringPairArray lastRead { true };
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesManager)
};

} // namespace QN
