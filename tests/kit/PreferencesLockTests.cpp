/*
 * Checks how the preferences store behaves when its file sits behind symbolic links, or when
 * another process holds the system's file lock on it. LockInAnotherProcess forks a child that
 * takes an exclusive flock on a path and keeps it until the object is destroyed. Where that
 * object's scope ends therefore decides exactly when the lock is freed. Stores that meet the lock
 * must keep their values pending. They write them once the lock is gone, either on a later try
 * while becomesTrue runs the message loop, or when the store is destroyed. A registered child mode
 * saves one value from a separate process.
 */
#include "PreferencesTestSupport.h"

#include <sys/file.h>
#include <sys/wait.h>

using namespace preferences_test;

namespace
{
// Arguments: the user file, a key and its value. Exits with 0 when the save reported success.
const ChildMode::Registration saveChild ("preferences-save", [] (const std::vector<std::string>& arguments)
{
    // Any count other than a file, a key and a value is a usage error, told apart from a failed
    // save by exit code 2 rather than 1.
    if (arguments.size() != 3)
        return 2;

    // Only a user file is given and the all-users path is left empty, so only that one file takes
    // part in the save.
    QN::PreferencesManager store (QN::PreferencesManager::Files { arguments[0], {} });
    // The arguments arrive as raw bytes and are read as UTF-8, so a key or value outside ASCII
    // keeps its characters.
    store.getUserSettings()->setValue (juce::String::fromUTF8 (arguments[1].c_str()), juce::String::fromUTF8 (arguments[2].c_str()));
    return saveNow (store) ? 0 : 1;
});

/** A process of its own that holds the system's file lock on a file for as long as this object lives. */
class LockInAnotherProcess
{
public:
    explicit LockInAnotherProcess (const std::string& path)
    {
        // ready carries the child's one-byte answer to the parent. Nothing is ever written to
        // release: the parent closing its write end is what tells the child to let go.
        int ready[2], release[2];

        // O_CLOEXEC keeps both pipes out of any program exec'd later, such as a test child. A
        // process holding a copy of release's write end would keep the holder from ever seeing
        // end-of-file. On failure pid stays -1, so isHeld() is false and the destructor does
        // nothing.
        if (::pipe2 (ready, O_CLOEXEC) != 0)
            return;

        if (::pipe2 (release, O_CLOEXEC) != 0)
        {
            ::close (ready[0]);
            ::close (ready[1]);
            return;
        }

        // If fork fails, pid is -1. The parent branch below still closes its ends and keeps
        // releaseEnd, and held stays false.
        pid = ::fork();

        if (pid == 0)
        {
            // Only plain system calls here: the child of a process with threads may not allocate.
            // The parent's ends are closed, so that the parent's closing its end is seen here.
            ::close (ready[0]);
            ::close (release[1]);

            // O_CREAT lets the lock be taken even before the file exists. flock blocks until any
            // other holder lets go, and the lock lasts while this descriptor is open, that is,
            // until _exit.
            const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
            const char answer = fd >= 0 && ::flock (fd, LOCK_EX) == 0 ? 'y' : 'n';
            char ignored = 0;

            // The answer is sent even when locking failed, so the parent never waits forever. read
            // then blocks until the parent closes its release end and end-of-file arrives. _exit
            // afterwards frees the lock without running the parent's copied exit handlers or
            // destructors.
            if (::write (ready[1], &answer, 1) == 1)
                (void) ::read (release[0], &ignored, 1);

            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (release[0]);
        // The parent keeps only release's write end; how long it stays open is how long the lock
        // is held.
        releaseEnd = release[1];

        char answer = 'n';
        // Blocks until the child reports, so when the constructor returns with held true the lock
        // is already taken. An 'n', a short read or a failed fork each leave held false.
        held = pid > 0 && ::read (ready[0], &answer, 1) == 1 && answer == 'y';
        ::close (ready[0]);
    }

    // Closing the release end gives the child end-of-file, so it exits and its descriptor, with
    // the lock, is gone. waitpid reaps it, so the lock is free by the time the destructor returns.
    ~LockInAnotherProcess()
    {
        if (releaseEnd >= 0)
            ::close (releaseEnd);

        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }

    // Tests assert this first: false means no lock was taken, and the rest of the test would prove
    // nothing.
    bool isHeld() const noexcept { return held; }

private:
    pid_t pid = -1;
    int releaseEnd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LockInAnotherProcess)
};

/** Runs the message loop until the condition holds, for at most a generous while. */
bool becomesTrue (const std::function<bool()>& condition)
{
    // At most 600 rounds of 50 ms of message dispatch, about 30 seconds, stopping as soon as the
    // condition holds. The final call gives the answer, so a condition that turns true in the last
    // round still counts.
    for (int i = 0; i < 600 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return condition();
}
} // namespace

//==============================================================================
TEST_F (Preferences, ALinkInAFolderTheUserCannotWriteSavesToItsTarget)
{
    // A dotfile manager's link, in a folder of the system's, to a file in the user's own folder.
    const auto linkFolder = root.getChildFile ("read-only");
    const auto link = linkFolder.getChildFile ("QELM.preferences");
    const auto target = root.getChildFile ("writable/QELM.preferences");

    writeFile (target, entries (valueEntry ("width", "480")));
    // The target's folder and the file go to the saving user, so only the link's folder stands in
    // that user's way.
    giveTo (pathOf (target.getParentDirectory()), savingUser());
    giveTo (pathOf (target), savingUser());
    ASSERT_TRUE (linkFolder.createDirectory());
    ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), false));
    // The folder turns read-only only after the link is in it. The saving user can write beside
    // the target but not beside the link, so a save that put new files next to the link would
    // fail.
    ASSERT_EQ (::chmod (pathOf (linkFolder).c_str(), 0555), 0);

    // The save runs as that other user, through the link's path rather than the target's.
    EXPECT_TRUE (saveAsTheUser (pathOf (link), "theme", "5"));
    // Write access comes back right after the save, before any check below can stop the test.
    ASSERT_EQ (::chmod (pathOf (linkFolder).c_str(), 0755), 0);

    const auto saved = readBack (target);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "5");
    // The target's folder holds just the usual saved files, and the link's folder still holds only
    // the link's name, so nothing was written beside the link.
    EXPECT_EQ (filesIn (target.getParentDirectory()), savedFiles());
    EXPECT_EQ (filesIn (linkFolder), std::vector<std::string> { "QELM.preferences" });
}

TEST_F (Preferences, TwoLinksToOneFileShareItsLock)
{
    const auto target = root.getChildFile ("dotfiles/QELM.preferences");
    const auto first = root.getChildFile ("one/QELM.preferences");
    const auto second = root.getChildFile ("two/QELM.preferences");

    writeFile (target, entries (valueEntry ("width", "480")));

    // Each link sits in a folder of its own, and both point to the same target.
    for (const auto& link : { first, second })
    {
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), false));
    }

    // Declared outside the holder's scope so the stores outlive the lock: the holder is destroyed
    // first, and only then are the stores closed.
    std::vector<std::unique_ptr<QN::PreferencesManager>> stores;

    {
        const LockInAnotherProcess holder (pathOf (target));
        ASSERT_TRUE (holder.isHeld());

        for (const auto& link : { first, second })
        {
            SCOPED_TRACE (link.getFullPathName());
            stores.push_back (makeStoreOn (link));
            // A different key for each link, so the final file shows whether both stores' writes
            // reached the one target.
            stores.back()->getUserSettings()->setValue (link == first ? "theme" : "fps", 5);
            EXPECT_TRUE (stores.back()->needsToBeSaved());
        }

        // While the lock is held nothing reaches the target: it still has only width.
        EXPECT_EQ (readBack (target).size(), 1);
    }

    // Closing the stores after the lock is gone writes both pending values. The second write keeps
    // what the first added, so the file ends with three entries.
    stores.clear();
    const auto saved = readBack (target);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "5");
    EXPECT_EQ (saved["fps"], "5");
}

TEST_F (Preferences, ASaveThatFindsTheLockTakenStaysPendingAndLandsOnceItIsFree)
{
    struct Case
    {
        const char* what;
        bool closeTheStore;
    };

    // The two ways pending values can land once the lock goes: a retry while the message loop
    // runs, or the store's destruction.
    const Case cases[] = {
        { "tried again by the writer", false },
        { "written when the store closes", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a fresh folder and a file holding only width.
        userFile.getParentDirectory().deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        auto store = makeStore();

        {
            const LockInAnotherProcess holder (pathOf (userFile));
            ASSERT_TRUE (holder.isHeld());

            store->getUserSettings()->setValue ("theme", 5);
            store->getUserSettings()->setValue ("fps", 3);
            // saveIfNeeded reports failure instead of waiting for the lock, and both values stay
            // pending.
            EXPECT_FALSE (store->saveIfNeeded());
            EXPECT_TRUE (store->needsToBeSaved());
            EXPECT_EQ (readBack (userFile).size(), 1);
        }

        // The holder's scope has ended here, so the lock is free before either way is tried.
        if (c.closeTheStore)
            store.reset();
        else
            EXPECT_TRUE (becomesTrue ([&] { return ! store->needsToBeSaved(); }));

        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["width"], "480");
        EXPECT_EQ (saved["theme"], "5");
        EXPECT_EQ (saved["fps"], "3");
    }
}

TEST_F (Preferences, ManyWindowsWithTheFileHeldElsewhereNeverStallTheMessageThread)
{
    const auto original = entries (valueEntry ("width", "480"));
    writeFile (userFile, original);
    // The lock is held for the whole test, so no store can save at any point.
    const LockInAnotherProcess holder (pathOf (userFile));
    ASSERT_TRUE (holder.isHeld());

    // Keeps the longest gap between timer callbacks; a save that blocked the message thread would
    // show up as one long gap.
    struct Heartbeat : juce::Timer
    {
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounter();
            // Unsigned subtraction still gives the right gap if the millisecond counter wraps
            // between ticks.
            longestGapMs = juce::jmax (longestGapMs, now - last);
            last = now;
        }

        juce::uint32 last = juce::Time::getMillisecondCounter(), longestGapMs = 0;
    };

    constexpr int numWindows = 30;
    std::vector<std::unique_ptr<QN::PreferencesManager>> stores;
    Heartbeat heartbeat;
    // A 5 ms period, so a gap far above that means the message thread was busy.
    heartbeat.startTimer (5);

    // Each window opens and saves a choice in a message of its own, as windows do.
    for (int i = 0; i < numWindows; ++i)
    {
        // Each lambda captures stores by reference and runs later on the message thread, while
        // becomesTrue dispatches messages.
        juce::MessageManager::callAsync ([&, i]
        {
            stores.push_back (makeStore());
            stores.back()->getUserSettings()->setValue ("theme", i);
            stores.back()->saveIfNeeded();
        });
    }

    EXPECT_TRUE (becomesTrue ([&] { return stores.size() == numWindows; }));
    // One extra call by hand measures the stretch from the last tick to now, which a stall at the
    // very end would otherwise hide.
    heartbeat.timerCallback();
    EXPECT_LT (heartbeat.longestGapMs, 500u);
    // Every save met the lock and was left pending rather than waited out.
    EXPECT_TRUE (std::all_of (stores.begin(), stores.end(), [] (auto& s) { return s->needsToBeSaved(); }));

    // Closing them all waits once, for a little while, and not once a window.
    const auto closing = juce::Time::getMillisecondCounter();
    stores.clear();
    // The bound covers all 30 closes together.
    EXPECT_LT (juce::Time::getMillisecondCounter() - closing, 5000u);

    // What could not be saved before the last window closed is gone.
    EXPECT_EQ (userFile.loadFileAsString(), original);
}
