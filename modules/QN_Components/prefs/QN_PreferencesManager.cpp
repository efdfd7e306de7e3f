namespace QN
{

namespace PreferencesManagerDetail
{
    juce::File preferencesFileIn (juce::File dir, const juce::PropertiesFile::Options& o)
    {
        if (o.folderName.isNotEmpty())
            dir = dir.getChildFile (o.folderName);

        return o.filenameSuffix.startsWithChar ('.')
                   ? dir.getChildFile (o.applicationName).withFileExtension (o.filenameSuffix)
                   : dir.getChildFile (o.applicationName + "." + o.filenameSuffix);
    }

    /** The keys the program itself reads; a file keeps room for them before any other. */
    juce::StringArray ownKeys()
    {
        juce::StringArray keys { "width", "theme", "fps" };

        for (const auto* key : CustomThemeMenu::colourKeys)
            keys.add (key);

        return keys;
    }
} // namespace PreferencesManagerDetail

//==============================================================================
/** The user's file.

    The framework's property file is given no file of its own: it would read it at once with the
    framework's XML reader, which hangs or crashes on hostile text. The store reads and writes the
    file itself.

    Each save takes the file as it is on disk now and applies only the keys this store has changed
    since it last read them, under the preferences lock, so that two windows never undo each
    other's choices. The custom colours are one set, so a change to any of them writes all four as
    this store holds them. After a save the store holds what it wrote.

    A file that is damaged at the moment of a save is kept aside, from the bytes just read, once
    the new file is ready to take its place; so one damaged file gives one copy however many
    stores read it. The write goes through a checked temporary file and through symbolic links to
    their target.
*/
class PreferencesManager::UserFile : public juce::PropertiesFile
{
public:
    UserFile (const juce::File& f, const juce::PropertiesFile::Options& o)
        : juce::PropertiesFile (juce::File(), o),
          file (f)
    {
        adopt (PreferencesFileFormat::read (file).entries);
    }

    ~UserFile() override
    {
        saveChanges();
        setNeedsToBeSaved (false);
    }

    /** Writes the changed keys if there are any; on failure they stay pending. */
    bool saveChanges()
    {
        const juce::ScopedLock sl (getLock());

        if (! needsToBeSaved())
            return true;

        if (! mergeChangesIntoFile())
            return false;

        setNeedsToBeSaved (false);
        return true;
    }

protected:
    // The store saves as soon as a value changes.
    void propertyChanged() override
    {
        sendChangeMessage();
        setNeedsToBeSaved (true);
        saveChanges();
    }

private:
    // Long enough for any save of another process, short enough not to freeze a window for long.
    static constexpr int lockTimeoutMs = 1000;

    struct Changes
    {
        juce::StringPairArray values { true };
        juce::StringArray removedKeys;

        bool isEmpty() const noexcept { return values.size() == 0 && removedKeys.isEmpty(); }

        bool touches (const char* key) const
        {
            return values.containsKey (key) || removedKeys.contains (key, true);
        }

        void applyTo (juce::StringPairArray& entries) const
        {
            for (int i = 0; i < values.size(); ++i)
                entries.set (values.getAllKeys()[i], values.getAllValues()[i]);

            for (const auto& key : removedKeys)
                entries.remove (juce::StringRef (key));
        }
    };

    void adopt (const juce::StringPairArray& entries)
    {
        getAllProperties() = entries;
        lastRead = entries;
    }

    Changes changesSinceLastRead()
    {
        Changes changes;
        const auto& now = getAllProperties();

        for (int i = 0; i < now.size(); ++i)
        {
            const auto& key = now.getAllKeys()[i];
            const auto index = lastRead.getAllKeys().indexOf (key, true);

            if (index < 0 || lastRead.getAllValues()[index] != now.getAllValues()[i])
                changes.values.set (key, now.getAllValues()[i]);
        }

        for (const auto& key : lastRead.getAllKeys())
            if (! now.containsKey (key))
                changes.removedKeys.add (key);

        // A window shows the custom colours as one set: a file holding one window's background
        // and another's accent would show a theme that neither window ever had.
        const auto& colourKeys = CustomThemeMenu::colourKeys;

        if (std::any_of (colourKeys.begin(), colourKeys.end(), [&] (auto* key) { return changes.touches (key); }))
        {
            for (const auto* key : colourKeys)
            {
                if (now.containsKey (key))
                    changes.values.set (key, now[key]);
                else
                    changes.removedKeys.addIfNotAlreadyThere (key, true);
            }
        }

        return changes;
    }

    bool mergeChangesIntoFile()
    {
        using Status = PreferencesFileFormat::Contents::Status;

        const auto changes = changesSinceLastRead();

        if (changes.isEmpty())
            return true;

        const auto target = FileReplacement::followLinks (file);

        if (target == juce::File())
            return false;

        const PreferencesLock saving (file, lockTimeoutMs);

        if (! saving.isHeld())
            return false;

        auto onDisk = PreferencesFileFormat::read (target);

        if (onDisk.status == Status::unreadable)
            return false;

        changes.applyTo (onDisk.entries);
        const auto document = PreferencesFileFormat::write (onDisk.entries, PreferencesManagerDetail::ownKeys());

        FileReplacement::Replacement replacement (target, document.text);

        if (! replacement.isReady())
            return false;

        juce::File keptAside;

        if (onDisk.status == Status::damaged)
        {
            keptAside = FileReplacement::keepAside (onDisk.bytes, RegularFile::permissionBitsOf (target), file, ".damaged");

            if (keptAside == juce::File())
                return false;
        }

        if (! replacement.commit())
        {
            keptAside.deleteFile();
            return false;
        }

        adopt (document.entries);
        return true;
    }

    const juce::File file;
    juce::StringPairArray lastRead { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserFile)
};

//==============================================================================
PreferencesManager::PreferencesManager (const juce::String& pluginName)
    : PreferencesManager (pluginName,
                          defaultUserFile (makeOptions (pluginName)),
                          defaultAllUsersFile (makeOptions (pluginName)))
{
}

PreferencesManager::PreferencesManager (const juce::String& pluginName,
                                        const juce::File& userFileToUse,
                                        const juce::File& allUsersFileToUse)
    : options (makeOptions (pluginName)),
      userFile (userFileToUse),
      allUsersFile (allUsersFileToUse)
{
}

PreferencesManager::~PreferencesManager()
{
    userProps.reset();
    allUsersProps.reset();
}

//==============================================================================
juce::PropertiesFile::Options PreferencesManager::makeOptions (const juce::String& pluginName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = pluginName;
    o.filenameSuffix = ".preferences";
    o.folderName = "Quarnel";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = true;
    o.ignoreCaseOfKeyNames = true;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::File PreferencesManager::defaultUserFile (const juce::PropertiesFile::Options& o)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // Without a home folder the settings live in memory only.
    if (home == juce::File())
        return {};

    return PreferencesManagerDetail::preferencesFileIn (home.getChildFile (".config"), o);
   #else
    auto user = o;
    user.commonToAllUsers = false;
    return user.getDefaultFile();
   #endif
}

juce::File PreferencesManager::defaultAllUsersFile (const juce::PropertiesFile::Options& o)
{
   #if JUCE_LINUX || JUCE_BSD
    return PreferencesManagerDetail::preferencesFileIn (juce::File ("/etc/xdg"), o);
   #else
    auto common = o;
    common.commonToAllUsers = true;
    return common.getDefaultFile();
   #endif
}

//==============================================================================
void PreferencesManager::openFiles()
{
    // Only ever read, and as the user's file, never by the framework's reader.
    auto common = options;
    common.commonToAllUsers = true;
    common.doNotSave = true;
    allUsersProps = std::make_unique<juce::PropertiesFile> (juce::File(), common);
    allUsersProps->getAllProperties() = PreferencesFileFormat::read (allUsersFile).entries;

    auto user = options;
    user.commonToAllUsers = false;
    userProps = std::make_unique<UserFile> (userFile, user);
    userProps->setFallbackPropertySet (allUsersProps.get());
}

juce::PropertiesFile* PreferencesManager::getUserSettings()
{
    if (userProps == nullptr)
        openFiles();

    return userProps.get();
}

bool PreferencesManager::saveIfNeeded()
{
    return userProps == nullptr || userProps->saveChanges();
}

} // namespace QN
