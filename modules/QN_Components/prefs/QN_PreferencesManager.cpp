namespace QN
{

namespace PreferencesFileFormat
{
// Same element names and value rule as the framework's properties-file XML.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

juce::String valueOfElement (const juce::XmlElement& e)
{
    if (auto* child = e.getFirstChildElement())
        return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    return e.getStringAttribute (valueAttribute);
}

juce::File preferencesFileIn (juce::File dir, const juce::PropertiesFile::Options& o)
{
    if (o.folderName.isNotEmpty())
        dir = dir.getChildFile (o.folderName);

    return o.filenameSuffix.startsWithChar ('.')
               ? dir.getChildFile (o.applicationName).withFileExtension (o.filenameSuffix)
               : dir.getChildFile (o.applicationName + "." + o.filenameSuffix);
}
} // namespace PreferencesFileFormat

using namespace PreferencesFileFormat;

//==============================================================================
/** The user's file. It saves through its own checked write: the framework's write takes a short
    write (a disk filling up) for success and would replace a good file with a stub. When the
    framework could not read an existing file, the entries that still parse are kept and the file
    itself is copied aside before anything replaces it.
*/
class PreferencesManager::UserFile : public juce::PropertiesFile
{
public:
    UserFile (const juce::File& f, const juce::PropertiesFile::Options& o)
        : juce::PropertiesFile (f, o)
    {
        damaged = f.existsAsFile() && f.getSize() > 0 && ! isValidFile();

        if (damaged)
            salvageEntries();
    }

    ~UserFile() override
    {
        saveChanges();
        setNeedsToBeSaved (false); // leaves nothing for the framework's unchecked write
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
        const auto& f = getFile();

        if (f == juce::File() || f.isDirectory() || ! f.getParentDirectory().createDirectory())
            return false;

        juce::XmlElement doc (fileTag);
        const auto& props = getAllProperties();

        for (int i = 0; i < props.size(); ++i)
        {
            auto* e = doc.createNewChildElement (valueTag);
            e->setAttribute (nameAttribute, props.getAllKeys()[i]);

            // Same form as the framework: a value that is itself XML is stored as such.
            if (auto child = juce::parseXML (props.getAllValues()[i]))
                e->addChildElement (child.release());
            else
                e->setAttribute (valueAttribute, props.getAllValues()[i]);
        }

        const auto text = doc.toString();
        const auto numBytes = text.getNumBytesAsUTF8();
        juce::TemporaryFile temp (f);

        {
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk() || ! out.write (text.toRawUTF8(), numBytes))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // A short write raises no error, so the size that arrived is the proof.
        return temp.getFile().getSize() == (juce::int64) numBytes && temp.overwriteTargetFileWithTemporary();
    }

    bool keepDamagedFileAside()
    {
        if (! damaged)
            return true;

        const auto& f = getFile();

        if (! f.existsAsFile())
        {
            damaged = false;
            return true;
        }

        const auto backup = f.getParentDirectory().getNonexistentChildFile (f.getFileName() + ".damaged", {}, true);

        if (f.copyFileTo (backup) && backup.getSize() == f.getSize())
            damaged = false;
        else
            backup.deleteFile();

        return ! damaged;
    }

    // Reads every complete "VALUE" element of a file the framework rejected as a whole, such as one
    // cut short by a crash or a full disk.
    void salvageEntries()
    {
        const auto text = getFile().loadFileAsString();
        const juce::String openTag = juce::String ("<") + valueTag;
        const juce::String closeTag = juce::String ("</") + valueTag + ">";
        auto& props = getAllProperties();

        for (auto start = text.indexOf (openTag); start >= 0; start = text.indexOf (start + 1, openTag))
        {
            const auto tagEnd = text.indexOfChar (start, '>');

            if (tagEnd < 0)
                break;

            auto end = tagEnd + 1;

            if (text[tagEnd - 1] != '/')
            {
                const auto close = text.indexOf (tagEnd, closeTag);

                if (close < 0)
                    break;

                end = close + closeTag.length();
            }

            if (auto e = juce::parseXML (text.substring (start, end)))
            {
                const auto name = e->getStringAttribute (nameAttribute);

                if (e->hasTagName (valueTag) && name.isNotEmpty())
                    props.set (name, valueOfElement (*e));
            }
        }
    }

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
    auto common = options;
    common.commonToAllUsers = true;
    common.doNotSave = true; // the all-users file is only ever read
    allUsersProps = std::make_unique<juce::PropertiesFile> (allUsersFile, common);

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
