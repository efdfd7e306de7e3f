#pragma once

namespace QN
{

/** A program's per-user preferences, kept in one XML file per user with a read-only all-users
    file as fallback. Not part of the plug-in state: every instance of the plug-in shares these.
    The store lives on the message thread; its files are written by the process's
    PreferencesWriter, so the store never waits long on a disk or on another process.

    Owners write a key as getUserSettings()->setValue (key, value) followed by saveIfNeeded(), and
    read it with getUserSettings()->getIntValue (key, default) or getValue (key, default). The
    owner names its keys: those that a file keeps room for, wherever they stand in it, and the sets
    of keys that are always saved together.

    On Linux the files live where desktop users expect configuration:
    $HOME/.config/<folder>/<name>.preferences and /etc/xdg/<folder>/<name>.preferences; on macOS
    $HOME/Library/Application Support/<folder>/ and the same under /Library/. A HOME that is not an
    absolute path counts as unset: the account's home comes from the system's user database.

    The framework's own reader never sees either file: every text passes XmlGuard first, and a file
    that is refused, cut short or otherwise unreadable as a whole counts as damaged. Its good
    entries are kept, and its bytes as read are kept aside, private to the user, beside the file
    with ".damaged" appended, by the first save that replaces it. Only a regular file is read or
    replaced (see RegularFile): with anything else at the path or at the end of its links the
    store runs on its defaults and its saves fail.

    A change is handed to the writer at once. Several stores may share the user file (two windows,
    in one host or in two): each save takes the file as it is on disk under its lock and applies
    only the keys this store has changed, each set of keys saved together whole, so no window
    undoes another's choices. A store answers with what the files held when it opened them, plus
    its own changes.

    A store keeps its choices in memory only, and reports them as not saved, when there is no home
    folder, or when it runs as the superuser (a host started with sudo -E) and the user file's
    folder, or the nearest one that exists, belongs to another account: whatever it saved there,
    that account could no longer change.
*/
class PreferencesManager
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

    /** How long saveIfNeeded() waits for the writer: a disk and a lock that are free answer within it. */
    static constexpr int defaultSaveWaitMs = 10;

    explicit PreferencesManager (const juce::String& pluginName, Keys keys = {});
    explicit PreferencesManager (Files files, Keys keys = {});

    /** Hands what is not yet saved to the writer, which goes on with it after the store is gone. */
    ~PreferencesManager();

    //==============================================================================
    /** The user's settings, with the all-users file's as fallback. */
    juce::PropertySet* getUserSettings() noexcept { return &user; }

    /** Hands this store's changes to the writer, or asks it to try again now at those it could not
        save, and waits at most maxWaitMs for that try. True once every change of this store is on
        the disk; otherwise they are saved later, as soon as the file can take them.
    */
    bool saveIfNeeded (int maxWaitMs = defaultSaveWaitMs);

    /** True while a change of this store is not on the disk. */
    bool needsToBeSaved();

    const Files& getFiles() const noexcept { return files; }

private:
    /** The user's keys; a change to any of them goes to the writer at once. */
    class UserSettings : public juce::PropertySet
    {
    public:
        explicit UserSettings (PreferencesManager& o) : juce::PropertySet (true), owner (o) {}

    protected:
        void propertyChanged() override;

    private:
        PreferencesManager& owner;
    };

    std::vector<PreferencesWriter::Change> changes();
    void submitChanges();

    const Files files;
    const Keys keys;
    juce::PropertySet allUsers { true };
    UserSettings user { *this };
    juce::StringPairArray handedOver { true }; // the values as read, then as last given to the writer
    std::shared_ptr<PreferencesWriter> writer; // none for a store kept in memory
    PreferencesWriter::Ticket ticket = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesManager)
};

} // namespace QN
