namespace QN
{

namespace PreferencesManagerDetail
{
    // Short enough that a window never stalls on another process's save, long enough for most saves.
    constexpr int lockTimeoutMs = 50;

    // A window that closes may wait a little longer, as its changes are lost otherwise.
    constexpr int closingLockTimeoutMs = 1000;

    constexpr int retryIntervalMs = 1000;

    juce::StringPairArray entriesOf (const std::string& path, const juce::StringArray& keysKept)
    {
        const auto found = RegularFile::read (path, PreferencesFileFormat::maxKeptBytes);
        return PreferencesFileFormat::parse (found.bytes.getData(), found.bytes.getSize(), keysKept).entries;
    }
} // namespace PreferencesManagerDetail

//==============================================================================
PreferencesManager::Files PreferencesManager::defaultFiles (const juce::String& pluginName)
{
    const auto* home = std::getenv ("HOME");
    const auto name = "Quarnel/" + pluginName.toStdString() + ".preferences";

   #if JUCE_MAC
    const std::string inHome = "/Library/Application Support/" + name, shared = inHome;
   #else
    const std::string inHome = "/.config/" + name, shared = "/etc/xdg/" + name;
   #endif

    // juce::File::getSpecialLocation (userHomeDirectory) recurses without end on some such values.
    if (home == nullptr || home[0] != '/')
        return { {}, shared };

    return { home + inHome, shared };
}

PreferencesManager::PreferencesManager (const juce::String& pluginName, Keys keysToUse)
    : PreferencesManager (defaultFiles (pluginName), std::move (keysToUse))
{
}

PreferencesManager::PreferencesManager (Files filesToUse, Keys keysToUse)
    : files (std::move (filesToUse)),
      keys (std::move (keysToUse))
{
    allUsers.getAllProperties() = PreferencesManagerDetail::entriesOf (files.allUsers, keys.own);
    adopt (PreferencesManagerDetail::entriesOf (files.user, keys.own));
    user.setFallbackPropertySet (&allUsers);
}

PreferencesManager::~PreferencesManager()
{
    save (PreferencesManagerDetail::closingLockTimeoutMs);
    stopTimer();
}

//==============================================================================
void PreferencesManager::UserSettings::propertyChanged()
{
    owner.pending = true;
    owner.saveIfNeeded();
}

bool PreferencesManager::saveIfNeeded()
{
    // Once a save has found the lock taken, the retries wait for it, never the window.
    return save (isTimerRunning() ? 0 : PreferencesManagerDetail::lockTimeoutMs);
}

void PreferencesManager::timerCallback()
{
    save (PreferencesManagerDetail::lockTimeoutMs);
}

bool PreferencesManager::save (int lockTimeoutMs)
{
    const juce::ScopedLock sl (user.getLock());

    // Without a user file, the store keeps its values in memory only.
    if (pending && ! files.user.empty() && ! mergeChangesIntoFile (lockTimeoutMs))
    {
        startTimer (PreferencesManagerDetail::retryIntervalMs);
        return false;
    }

    pending = false;
    stopTimer();
    return true;
}

juce::StringArray PreferencesManager::changedKeys()
{
    const auto& now = user.getAllProperties();
    juce::StringArray changed;

    for (int i = 0; i < now.size(); ++i)
        if (! lastRead.containsKey (now.getAllKeys()[i]) || lastRead[now.getAllKeys()[i]] != now.getAllValues()[i])
            changed.add (now.getAllKeys()[i]);

    for (const auto& key : lastRead.getAllKeys())
        if (! now.containsKey (key))
            changed.add (key);

    for (const auto& set : keys.savedTogether)
        if (std::any_of (set.begin(), set.end(), [&] (const auto& key) { return changed.contains (key, true); }))
            changed.addArray (set);

    return changed;
}

bool PreferencesManager::mergeChangesIntoFile (int lockTimeoutMs)
{
    const auto changed = changedKeys();

    if (changed.isEmpty())
        return true;

    const auto target = RegularFile::resolve (files.user);

    if (! target.has_value())
        return false;

    const RegularFile::Lock lock (*target, lockTimeoutMs);

    if (! lock.isHeld())
        return false;

    const auto found = RegularFile::read (*target, PreferencesFileFormat::maxKeptBytes);

    if (found.status == RegularFile::Contents::Status::unreadable)
        return false;

    auto onDisk = PreferencesFileFormat::parse (found.bytes.getData(), found.bytes.getSize(), keys.own);
    const auto& now = user.getAllProperties();

    for (const auto& key : changed)
    {
        if (now.containsKey (key))
            onDisk.entries.set (key, now[key]);
        else
            onDisk.entries.remove (juce::StringRef (key));
    }

    const auto document = PreferencesFileFormat::write (onDisk.entries, keys.own);
    std::string keptAside;

    if (! onDisk.intact)
    {
        keptAside = RegularFile::keepAside (found.bytes, *target, ".damaged");

        if (keptAside.empty())
            return false;
    }

    // Only the save that replaces a damaged file keeps its copy.
    if (! RegularFile::replace (*target, document.text.toRawUTF8(), document.text.getNumBytesAsUTF8()))
    {
        if (! keptAside.empty())
            std::remove (keptAside.c_str());

        return false;
    }

    adopt (document.entries);
    return true;
}

void PreferencesManager::adopt (const juce::StringPairArray& entries)
{
    user.getAllProperties() = entries;
    lastRead = entries;
}

} // namespace QN
