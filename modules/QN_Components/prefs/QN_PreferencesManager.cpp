namespace QN
{

namespace
{
juce::File preferencesFileIn (juce::File dir, const juce::PropertiesFile::Options& o)
{
    if (o.folderName.isNotEmpty())
        dir = dir.getChildFile (o.folderName);

    return o.filenameSuffix.startsWithChar ('.')
               ? dir.getChildFile (o.applicationName).withFileExtension (o.filenameSuffix)
               : dir.getChildFile (o.applicationName + "." + o.filenameSuffix);
}
} // namespace

//==============================================================================
/** The user's file.

    The framework's property file is given no file of its own: it would read it at once with the
    framework's XML reader, which hangs or crashes on hostile text. The store reads and writes the
    file itself.

    It saves through its own checked write: the framework's write takes a short write (a disk
    filling up) for success and would replace a good file with a stub, and its rename would turn a
    symbolic link into a plain file. When an existing file could not be read as a whole, its good
    entries are kept and the file itself is copied aside before anything replaces it.
*/
class PreferencesManager::UserFile : public juce::PropertiesFile
{
public:
    UserFile (const juce::File& f, const juce::PropertiesFile::Options& o)
        : juce::PropertiesFile (juce::File(), o),
          file (f)
    {
        auto contents = PreferencesFileFormat::read (file);
        getAllProperties() = contents.entries;
        damaged = contents.status == PreferencesFileFormat::Contents::Status::damaged;
    }

    ~UserFile() override
    {
        saveChanges();
        setNeedsToBeSaved (false);
    }

    /** Writes the whole set if it has unsaved changes; on failure they stay pending. */
    bool saveChanges()
    {
        const juce::ScopedLock sl (getLock());

        if (! needsToBeSaved())
            return true;

        if (! keepDamagedFileAside() || ! writeWholeFile())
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
    bool writeWholeFile()
    {
        return FileReplacement::replaceWithText (FileReplacement::followLinks (file),
                                                 PreferencesFileFormat::toText (getAllProperties()));
    }

    bool keepDamagedFileAside()
    {
        if (! damaged)
            return true;

        if (! file.existsAsFile())
        {
            damaged = false;
            return true;
        }

        damaged = ! FileReplacement::copyAside (file, file, ".damaged");
        return ! damaged;
    }

    const juce::File file;
    bool damaged = false;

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

    return preferencesFileIn (home.getChildFile (".config"), o);
   #else
    auto user = o;
    user.commonToAllUsers = false;
    return user.getDefaultFile();
   #endif
}

juce::File PreferencesManager::defaultAllUsersFile (const juce::PropertiesFile::Options& o)
{
   #if JUCE_LINUX || JUCE_BSD
    return preferencesFileIn (juce::File ("/etc/xdg"), o);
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
