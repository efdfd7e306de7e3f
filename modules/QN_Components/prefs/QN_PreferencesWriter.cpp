namespace QN
{

namespace PreferencesWriterDetail
{
    // A lock held by another save is usually free within milliseconds; one held for long, or a
    // file that can't be written, is tried a few times a second. While the writer ends, the lock
    // is watched closely for the little time left.
    constexpr int longestRetryDelayMs = 250;
    constexpr int longestRetryDelayClosingMs = 10;

    enum class Outcome
    {
        saved,
        busy,
        failed
    };

    /** One save: the file as it is on disk now, under its lock, with the changes applied. A file
        that was damaged is kept aside by the save that replaces it, and only by that one.
    */
    Outcome save (const std::string& path, const juce::StringArray& ownKeys,
                  const std::vector<std::pair<PreferencesWriter::Change, PreferencesWriter::Ticket>>& changes)
    {
        const auto target = RegularFile::resolve (path);

        if (! target.has_value())
            return Outcome::failed;

        const RegularFile::LockedFile file (*target);

        if (file.getStatus() != RegularFile::LockedFile::Status::held)
            return file.getStatus() == RegularFile::LockedFile::Status::busy ? Outcome::busy : Outcome::failed;

        const auto found = file.read (PreferencesFileFormat::maxKeptBytes);

        if (found.status != RegularFile::Contents::Status::read)
            return Outcome::failed;

        auto onDisk = PreferencesFileFormat::parse (found.bytes.getData(), found.bytes.getSize(), ownKeys);

        for (const auto& [change, ticket] : changes)
        {
            if (change.value.has_value())
                onDisk.entries.set (change.key, *change.value);
            else
                onDisk.entries.remove (juce::StringRef (change.key));
        }

        const auto document = PreferencesFileFormat::write (onDisk.entries, ownKeys);
        std::string keptAside;

        if (! onDisk.intact && (keptAside = RegularFile::keepAside (found.bytes, *target, ".damaged")).empty())
            return Outcome::failed;

        if (file.replace (document.text.toRawUTF8(), document.text.getNumBytesAsUTF8()))
            return Outcome::saved;

        if (! keptAside.empty())
            std::remove (keptAside.c_str());

        return Outcome::failed;
    }
} // namespace PreferencesWriterDetail

//==============================================================================
std::shared_ptr<PreferencesWriter> PreferencesWriter::getInstance()
{
    static std::mutex mutex;
    static std::weak_ptr<PreferencesWriter> running;

    const std::scoped_lock lock (mutex);
    auto writer = running.lock();

    if (writer == nullptr)
        running = writer = std::make_shared<PreferencesWriter>();

    return writer;
}

PreferencesWriter::PreferencesWriter()
    : thread ([this] { run(); })
{
}

PreferencesWriter::~PreferencesWriter()
{
    std::unique_lock lock (mutex);
    closing = true;

    for (auto& [path, file] : files)
        file.retryAt = {};

    workArrived.notify_one();
    fileTried.wait_for (lock, std::chrono::milliseconds (closingWaitMs), [this] { return ! hasChanges(); });

    stopping = true;
    workArrived.notify_one();
    lock.unlock();
    thread.join();
}

PreferencesWriter::Ticket PreferencesWriter::submit (const std::string& path, const juce::StringArray& ownKeys,
                                                     const std::vector<Change>& changes)
{
    const std::scoped_lock lock (mutex);
    auto& file = files[path];

    // A try still to come takes in everything submitted so far; one under way may have begun
    // before what asks for it now, such as a full disk that was then cleared.
    const auto tryToCome = ! file.saving && file.tried < file.submitted;

    if (! changes.empty() || (! file.changes.empty() && ! tryToCome))
        ++file.submitted;

    for (const auto& change : changes)
    {
        const auto same = std::find_if (file.changes.begin(), file.changes.end(),
                                        [&] (const auto& c) { return c.first.key.equalsIgnoreCase (change.key); });

        if (same != file.changes.end())
            file.changes.erase (same);

        file.changes.emplace_back (change, file.submitted);
    }

    if (! file.changes.empty())
    {
        file.ownKeys = ownKeys;
        file.retryAt = {};
        file.retryDelayMs = 0;
        workArrived.notify_one();
    }

    return file.submitted;
}

bool PreferencesWriter::waitFor (const std::string& path, Ticket ticket, int maxWaitMs)
{
    std::unique_lock lock (mutex);
    const auto& file = files[path];

    fileTried.wait_for (lock, std::chrono::milliseconds (maxWaitMs),
                        [&] { return file.tried >= ticket || file.saved >= ticket; });
    return file.saved >= ticket;
}

bool PreferencesWriter::isSaved (const std::string& path, Ticket ticket)
{
    const std::scoped_lock lock (mutex);
    return files[path].saved >= ticket;
}

bool PreferencesWriter::hasChanges() const
{
    return std::any_of (files.begin(), files.end(), [] (const auto& f) { return ! f.second.changes.empty(); });
}

std::map<std::string, PreferencesWriter::PendingFile>::iterator PreferencesWriter::nextDue (Clock::time_point& wakeAt)
{
    const auto now = Clock::now();
    wakeAt = Clock::time_point::max();

    for (auto f = files.begin(); f != files.end(); ++f)
    {
        if (f->second.changes.empty())
            continue;

        if (f->second.retryAt <= now)
            return f;

        wakeAt = std::min (wakeAt, f->second.retryAt);
    }

    return files.end();
}

void PreferencesWriter::run()
{
    using namespace PreferencesWriterDetail;
    std::unique_lock lock (mutex);

    while (! stopping)
    {
        auto wakeAt = Clock::time_point::max();
        const auto due = nextDue (wakeAt);

        if (due == files.end())
        {
            if (wakeAt == Clock::time_point::max())
                workArrived.wait (lock);
            else
                workArrived.wait_until (lock, wakeAt);

            continue;
        }

        auto& file = due->second;
        const auto upTo = file.submitted;
        const auto changes = file.changes;
        const auto ownKeys = file.ownKeys;
        file.saving = true;

        lock.unlock();
        const auto outcome = save (due->first, ownKeys, changes);
        lock.lock();

        file.saving = false;
        file.tried = upTo;

        if (outcome == Outcome::saved)
        {
            file.retryDelayMs = 0;
            file.changes.erase (std::remove_if (file.changes.begin(), file.changes.end(),
                                                [upTo] (const auto& c) { return c.second <= upTo; }),
                                file.changes.end());

            // A try asked for while this one was under way finds nothing left to save.
            file.saved = file.tried = file.changes.empty() ? file.submitted : upTo;
        }
        else if (closing && outcome == Outcome::failed)
        {
            // Nothing left to try that could help before the writer ends.
            file.changes.clear();
        }
        else if (file.submitted == upTo) // what came while this one was under way is tried at once
        {
            const auto longest = closing ? longestRetryDelayClosingMs : longestRetryDelayMs;
            file.retryDelayMs = juce::jlimit (1, longest, file.retryDelayMs * 2);
            file.retryAt = Clock::now() + std::chrono::milliseconds (file.retryDelayMs);
        }

        fileTried.notify_all();
    }
}

} // namespace QN
