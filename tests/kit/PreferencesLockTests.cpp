#include "PreferencesTestSupport.h"

#include <sys/file.h>
#include <sys/wait.h>

using namespace preferences_test;

namespace
{
// Arguments: the user file, a key and its value. Exits with 0 when the save reported success.
const ChildMode::Registration saveChild ("preferences-save", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 3)
        return 2;

    QN::PreferencesManager store (QN::PreferencesManager::Files { arguments[0], {} });
    store.getUserSettings()->setValue (juce::String::fromUTF8 (arguments[1].c_str()), juce::String::fromUTF8 (arguments[2].c_str()));
    return store.saveIfNeeded() ? 0 : 1;
});

/** A process of its own that holds the system's file lock on a file for as long as this object lives. */
class LockInAnotherProcess
{
public:
    explicit LockInAnotherProcess (const std::string& path)
    {
        int ready[2], release[2];

        if (::pipe2 (ready, O_CLOEXEC) != 0)
            return;

        if (::pipe2 (release, O_CLOEXEC) != 0)
        {
            ::close (ready[0]);
            ::close (ready[1]);
            return;
        }

        pid = ::fork();

        if (pid == 0)
        {
            // Only plain system calls here: the child of a process with threads may not allocate.
            // The parent's ends are closed, so that the parent's closing its end is seen here.
            ::close (ready[0]);
            ::close (release[1]);

            const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
            const char answer = fd >= 0 && ::flock (fd, LOCK_EX) == 0 ? 'y' : 'n';
            char ignored = 0;

            if (::write (ready[1], &answer, 1) == 1)
                (void) ::read (release[0], &ignored, 1);

            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (release[0]);
        releaseEnd = release[1];

        char answer = 'n';
        held = pid > 0 && ::read (ready[0], &answer, 1) == 1 && answer == 'y';
        ::close (ready[0]);
    }

    ~LockInAnotherProcess()
    {
        if (releaseEnd >= 0)
            ::close (releaseEnd);

        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }

    bool isHeld() const noexcept { return held; }

private:
    pid_t pid = -1;
    int releaseEnd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LockInAnotherProcess)
};

std::string lockFileOf (const juce::File& preferencesFile)
{
    return QN::RegularFile::Lock::fileFor (pathOf (preferencesFile));
}

/** Runs the message loop until the condition holds, for at most a generous while. */
bool becomesTrue (const std::function<bool()>& condition)
{
    for (int i = 0; i < 600 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return condition();
}
} // namespace

//==============================================================================
TEST_F (Preferences, NoStrayFileAtTheLocksPlaceStopsTheUsersSaves)
{
    const auto lock = lockFileOf (userFile);
    const auto elsewhere = pathOf (root.getChildFile ("made-through-a-planted-link"));

    struct Case
    {
        const char* what;
        bool needsAnotherAccount;
        std::function<void()> plant;
        bool heldThere;
    };

    const auto plantFile = [&] (mode_t mode, uid_t owner)
    {
        writeBytesAt (lock, {}, mode);
        giveTo (lock, owner);
    };

    const Case cases[] = {
        { "the superuser's, left by a session under sudo -E", true, [&] { plantFile (0600, 0); }, false },
        { "another account's, private", true, [&] { plantFile (0600, otherAccount); }, false },
        { "another account's, open to all and held", true, [&] { plantFile (0666, otherAccount); }, true },
        { "a link to elsewhere", false, [&] { ASSERT_EQ (::symlink (elsewhere.c_str(), lock.c_str()), 0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.needsAnotherAccount && ! isRoot())
            continue; // only the superuser can make another account's file

        const auto folder = userFile.getParentDirectory();
        folder.deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        giveTo (pathOf (folder), savingUser());
        giveTo (pathOf (userFile), savingUser());
        c.plant();

        {
            std::unique_ptr<LockInAnotherProcess> holder;

            if (c.heldThere)
            {
                holder = std::make_unique<LockInAnotherProcess> (lock);
                ASSERT_TRUE (holder->isHeld());
            }

            EXPECT_TRUE (saveAsTheUser (pathOf (userFile), "theme", "5"));
        }

        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["width"], "480");
        EXPECT_EQ (saved["theme"], "5");

        // The lock is now a file of the user's own, private to the user.
        const auto lockStatus = statusOf (lock);
        EXPECT_TRUE (S_ISREG (lockStatus.st_mode));
        EXPECT_EQ (lockStatus.st_uid, savingUser());
        EXPECT_EQ (lockStatus.st_mode & 0777, 0600u);
        EXPECT_EQ (filesIn (folder), savedFiles());
        EXPECT_NE (::access (elsewhere.c_str(), F_OK), 0);
    }
}

TEST_F (Preferences, ALinkInAFolderTheUserCannotWriteSavesToItsTarget)
{
    // A dotfile manager's link, in a folder of the system's, to a file in the user's own folder.
    const auto linkFolder = root.getChildFile ("read-only");
    const auto link = linkFolder.getChildFile ("QELM.preferences");
    const auto target = root.getChildFile ("writable/QELM.preferences");

    writeFile (target, entries (valueEntry ("width", "480")));
    giveTo (pathOf (target.getParentDirectory()), savingUser());
    giveTo (pathOf (target), savingUser());
    ASSERT_TRUE (linkFolder.createDirectory());
    ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), false));
    ASSERT_EQ (::chmod (pathOf (linkFolder).c_str(), 0555), 0);

    EXPECT_TRUE (saveAsTheUser (pathOf (link), "theme", "5"));
    ASSERT_EQ (::chmod (pathOf (linkFolder).c_str(), 0755), 0);

    const auto saved = readBack (target);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "5");
    EXPECT_EQ (filesIn (target.getParentDirectory()), savedFiles());
    EXPECT_EQ (filesIn (linkFolder), std::vector<std::string> { "QELM.preferences" });
}

TEST_F (Preferences, TwoLinksToOneFileTakeOneLock)
{
    const auto target = root.getChildFile ("dotfiles/QELM.preferences");
    const auto first = root.getChildFile ("one/QELM.preferences");
    const auto second = root.getChildFile ("two/QELM.preferences");

    writeFile (target, entries (valueEntry ("width", "480")));

    for (const auto& link : { first, second })
    {
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), false));
    }

    std::vector<std::unique_ptr<QN::PreferencesManager>> stores;

    {
        const LockInAnotherProcess holder (lockFileOf (target));
        ASSERT_TRUE (holder.isHeld());

        for (const auto& link : { first, second })
        {
            SCOPED_TRACE (link.getFullPathName());
            stores.push_back (makeStoreOn (link));
            stores.back()->getUserSettings()->setValue (link == first ? "theme" : "fps", 5);
            EXPECT_TRUE (stores.back()->needsToBeSaved());
        }

        EXPECT_EQ (readBack (target).size(), 1);
    }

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

    const Case cases[] = {
        { "retried by the store", false },
        { "written when the store closes", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        userFile.getParentDirectory().deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        auto store = makeStore();

        {
            const LockInAnotherProcess holder (lockFileOf (userFile));
            ASSERT_TRUE (holder.isHeld());

            store->getUserSettings()->setValue ("theme", 5);
            store->getUserSettings()->setValue ("fps", 3);
            EXPECT_FALSE (store->saveIfNeeded());
            EXPECT_TRUE (store->needsToBeSaved());
            EXPECT_EQ (readBack (userFile).size(), 1);
        }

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
