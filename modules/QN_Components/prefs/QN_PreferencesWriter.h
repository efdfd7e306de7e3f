#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace QN
{

/** Saves the changes of every preferences store of this process, on a thread of its own, so that
    the message thread never waits on a disk or on another process's save.

    Changes to one file are gathered until the writer gets to them, however many stores made
    them, and saved together: a window resized step by step writes a few times, not once a step.
    A save takes the file's lock (RegularFile::LockedFile), applies the changes to the file as it
    is on disk then, and replaces it; one that finds the lock taken, or fails, is tried again soon
    and then less often.

    The first store starts the writer and the last one ends it: it then goes on for at most
    closingWaitMs while changes remain and the file can still take them, and its thread ends
    before the store is gone, so that it never outlives the code of a plug-in being unloaded.
    Changes that are not on disk by then are lost.
*/
class PreferencesWriter
{
public:
    using Ticket = juce::uint64;

    /** A key's new value, or none for a key removed. */
    struct Change
    {
        juce::String key;
        std::optional<juce::String> value;
    };

    static constexpr int closingWaitMs = 1000;

    /** This process's writer, started if there is none. */
    static std::shared_ptr<PreferencesWriter> getInstance();

    PreferencesWriter();
    ~PreferencesWriter();

    /** Queues the changes to a file, whose owner's keys come first in it, to be saved now, and
        returns their ticket. Without changes, asks for a try that begins from now at what of the
        file is not yet saved, unless one is still to come.
    */
    Ticket submit (const std::string& path, const juce::StringArray& ownKeys, const std::vector<Change>& changes);

    /** Waits at most maxWaitMs for a try at the file's changes up to the ticket; true once they
        are on disk.
    */
    bool waitFor (const std::string& path, Ticket ticket, int maxWaitMs);

    bool isSaved (const std::string& path, Ticket ticket);

private:
    using Clock = std::chrono::steady_clock;

    struct PendingFile
    {
        juce::StringArray ownKeys;
        std::vector<std::pair<Change, Ticket>> changes; // each with the ticket it came with
        Ticket submitted = 0, tried = 0, saved = 0;
        Clock::time_point retryAt;
        int retryDelayMs = 0;
        bool saving = false;
    };

    void run();
    std::map<std::string, PendingFile>::iterator nextDue (Clock::time_point& wakeAt);
    bool hasChanges() const;

    std::mutex mutex;
    std::condition_variable workArrived, fileTried;
    std::map<std::string, PendingFile> files;
    bool closing = false, stopping = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PreferencesWriter)
};

} // namespace QN
