/*
 * Both files are read once when the store opens, and the user file's entries are kept in
 * handedOver as the baseline. Every property change, the destructor and saveIfNeeded() call
 * submitChanges(). It compares the settings with handedOver, widens the result to whole
 * savedTogether sets and submits it to the shared writer, keeping the ticket returned. handedOver
 * then takes the current values, so the next comparison holds only later changes. A store with no
 * writer submits nothing; it compares against the values first read.
 */
namespace QN
{

namespace PreferencesManagerDetail
{
    juce::StringPairArray entriesOf (const std::string& path, const juce::StringArray& keysKept)
    {
        const auto found = RegularFile::read (path, PreferencesFileFormat::maxKeptBytes);
        return PreferencesFileFormat::parse (found.bytes.getData(), found.bytes.getSize(), keysKept).entries;
    }

    // The superuser's saves would leave the user files the user can't change, through links too.
    bool keepsInMemory (const std::string& userFile)
    {
        // An empty path means there is no home folder.
        if (userFile.empty() || RegularFile::isForeignToSuperuser (userFile))
            return true;

        // A link is judged by its target's owner as well.
        const auto target = RegularFile::resolve (userFile);
        return target.has_value() && RegularFile::isForeignToSuperuser (*target);
    }
} // namespace PreferencesManagerDetail

//==============================================================================
PreferencesManager::Files PreferencesManager::defaultFiles (const juce::String& pluginName)
{
    const auto home = RegularFile::homeFolder();
    const auto name = "Quarnel/" + pluginName.toStdString() + ".preferences";

   #if JUCE_MAC
    const std::string inHome = "/Library/Application Support/" + name, shared = inHome;
   #else
    const std::string inHome = "/.config/" + name, shared = "/etc/xdg/" + name;
   #endif

    // An empty home leaves the user path empty, which keeps the store in memory.
    return { home.empty() ? std::string() : home + inHome, shared };
}

PreferencesManager::PreferencesManager (const juce::String& pluginName, Keys keysToUse)
    : PreferencesManager (defaultFiles (pluginName), std::move (keysToUse))
{
}

PreferencesManager::PreferencesManager (Files filesToUse, Keys keysToUse)
    : files (std::move (filesToUse)),
      keys (std::move (keysToUse))
{
    using namespace PreferencesManagerDetail;

    allUsers.getAllProperties() = entriesOf (files.allUsers, keys.own);
    // Starting the baseline at the file's own entries keeps the values just read from counting as
    // changes.
    handedOver = entriesOf (files.user, keys.own);
    user.getAllProperties() = handedOver;
    user.setFallbackPropertySet (&allUsers);

    if (! keepsInMemory (files.user))
        writer = PreferencesWriter::getInstance();
}

PreferencesManager::~PreferencesManager()
{
    submitChanges();
}

//==============================================================================
void PreferencesManager::UserSettings::propertyChanged()
{
    owner.submitChanges();
}

bool PreferencesManager::saveIfNeeded (int maxWaitMs)
{
    if (writer == nullptr)
        return ! needsToBeSaved();

    submitChanges();
    return writer->waitFor (files.user, ticket, maxWaitMs);
}

bool PreferencesManager::needsToBeSaved()
{
    return ! changes().empty() || (writer != nullptr && ! writer->isSaved (files.user, ticket));
}

std::vector<PreferencesWriter::Change> PreferencesManager::changes()
{
    const juce::ScopedLock sl (user.getLock());
    const auto& now = user.getAllProperties();
    juce::StringArray changed;

    for (int i = 0; i < now.size(); ++i)
        if (! handedOver.containsKey (now.getAllKeys()[i]) || handedOver[now.getAllKeys()[i]] != now.getAllValues()[i])
            changed.add (now.getAllKeys()[i]);

    for (const auto& key : handedOver.getAllKeys())
        if (! now.containsKey (key))
            changed.add (key);

    // With the set {a, b}, a change to a alone also hands b over, with its current value.
    for (const auto& set : keys.savedTogether)
        if (std::any_of (set.begin(), set.end(), [&] (const auto& key) { return changed.contains (key, true); }))
            changed.addArray (set);

    changed.removeDuplicates (true);
    std::vector<PreferencesWriter::Change> result;

    for (const auto& key : changed)
        result.push_back ({ key, now.containsKey (key) ? std::optional (now[key]) : std::nullopt });

    return result;
}

void PreferencesManager::submitChanges()
{
    if (writer == nullptr)
        return;

    // The lock spans the comparison and the baseline update, so a change from another thread
    // cannot fall between them; changes() takes the same re-entrant lock again.
    const juce::ScopedLock sl (user.getLock());
    const auto changed = changes();

    // An earlier ticket that is still unsaved is submitted again with no changes, which asks the
    // writer for a fresh try.
    if (changed.empty() && writer->isSaved (files.user, ticket))
        return;

    ticket = writer->submit (files.user, keys.own, changed);
    handedOver = user.getAllProperties();
}

} // namespace QN
