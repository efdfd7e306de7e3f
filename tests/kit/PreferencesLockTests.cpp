#include "PreferencesTestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** A process of its own that holds a lock on a file for as long as this object lives. */
class LockInAnotherProcess
{
public:
    enum class Kind
    {
        wholeFile, // the system's file lock, as the store takes it
        record     // a record lock over the whole file, as the framework's inter-process lock takes it
    };

    LockInAnotherProcess (const juce::File& f, Kind kind)
    {
        const auto path = f.getFullPathName().toStdString();
        int ready[2], release[2];

        if (! openPipe (ready))
            return;

        if (! openPipe (release))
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

            struct flock wholeRange {};
            wholeRange.l_type = F_WRLCK;
            wholeRange.l_whence = SEEK_SET;

            const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
            const auto locked = fd >= 0 && (kind == Kind::wholeFile ? ::flock (fd, LOCK_EX) == 0
                                                                    : ::fcntl (fd, F_SETLKW, &wholeRange) == 0);
            const char answer = locked ? 'y' : 'n';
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
    // Closed on exec, so that no program another test starts keeps an end open.
    static bool openPipe (int ends[2])
    {
        if (::pipe (ends) != 0)
            return false;

        ::fcntl (ends[0], F_SETFD, FD_CLOEXEC);
        ::fcntl (ends[1], F_SETFD, FD_CLOEXEC);
        return true;
    }

    pid_t pid = -1;
    int releaseEnd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LockInAnotherProcess)
};

/** Where the framework's inter-process lock kept the file of an earlier version's lock: a
    folder that every account on the machine shares.
*/
juce::File oldLockFile()
{
    const juce::File shared ("/var/tmp");
    return (shared.isDirectory() ? shared : juce::File ("/tmp")).getChildFile ("com.quarnel.preferences." + juce::String ((juce::int64) ::getuid()));
}

/** Puts something at the old lock path while it lives and then puts back what was there. Other
    processes may use that path, so this is kept as short as the test allows.
*/
class PlantedAtOldLockPath
{
public:
    explicit PlantedAtOldLockPath (const std::function<bool (const juce::File&)>& plant)
        : path (oldLockFile()),
          aside (path.getSiblingFile (path.getFileName() + ".aside-" + juce::Uuid().toString()))
    {
        hadSomething = path.exists() || path.isSymbolicLink();

        if (hadSomething && ::rename (path.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
            return;

        planted = plant (path);
    }

    ~PlantedAtOldLockPath()
    {
        if (path.isSymbolicLink())
            path.deleteFile();
        else
            path.deleteRecursively();

        if (hadSomething)
            ::rename (aside.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8());
    }

    bool isPlanted() const noexcept { return planted; }

private:
    const juce::File path, aside;
    bool hadSomething = false, planted = false;

    JUCE_DECLARE_NON_COPYABLE (PlantedAtOldLockPath)
};

// Nobody's account: what is planted belongs to another account, where the suite may give it away.
constexpr uid_t otherAccount = 65534;

bool plantNode (const juce::File& f, mode_t kindAndMode)
{
    const auto* path = f.getFullPathName().toRawUTF8();

    if (S_ISDIR (kindAndMode))
    {
        if (::mkdir (path, kindAndMode & 0777) != 0)
            return false;
    }
    else
    {
        const auto fd = ::open (path, O_RDWR | O_CREAT | O_EXCL, kindAndMode & 0777);

        if (fd < 0)
            return false;

        ::close (fd);
    }

    (void) ::chmod (path, kindAndMode & 0777);
    (void) ::chown (path, otherAccount, otherAccount);
    return true;
}

int permissionBitsOf (const juce::File& f)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}
} // namespace

//==============================================================================
TEST_F (Preferences, WhateverIsAtTheOldLockPathChangesNothing)
{
    const auto pointedAt = root.getChildFile ("made-through-a-planted-link");

    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> plant;
        bool lockedThere;
    };

    const Case cases[] = {
        { "nothing", [] (const juce::File&) { return true; }, false },
        { "another account's open file, locked", [] (const juce::File& f) { return plantNode (f, S_IFREG | 0666); }, true },
        { "another account's private file", [] (const juce::File& f) { return plantNode (f, S_IFREG | 0600); }, false },
        { "another account's folder", [] (const juce::File& f) { return plantNode (f, S_IFDIR | 0700); }, false },
        { "a link to where the user would make a file", [&] (const juce::File& f)
          {
              return juce::File::createSymbolicLink (f, pointedAt.getFullPathName(), false);
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        userFile.getParentDirectory().deleteRecursively();

        auto store = makeStore();
        auto* settings = store->getUserSettings();

        {
            const PlantedAtOldLockPath planted (c.plant);
            ASSERT_TRUE (planted.isPlanted());

            {
                std::unique_ptr<LockInAnotherProcess> lockedThere;

                if (c.lockedThere)
                {
                    lockedThere = std::make_unique<LockInAnotherProcess> (oldLockFile(), LockInAnotherProcess::Kind::record);
                    ASSERT_TRUE (lockedThere->isHeld());
                }

                settings->setValue ("width", 480);
                EXPECT_TRUE (store->saveIfNeeded());
            }

            // The store's own lock is taken all the same: held elsewhere, it keeps the save out.
            const LockInAnotherProcess holder (QN::PreferencesLock::fileFor (userFile), LockInAnotherProcess::Kind::wholeFile);
            ASSERT_TRUE (holder.isHeld());

            settings->setValue ("theme", 5);
            EXPECT_TRUE (settings->needsToBeSaved());
        }

        // Once it is free, the pending change is saved with the earlier one.
        EXPECT_TRUE (store->saveIfNeeded());
        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["width"], "480");
        EXPECT_EQ (saved["theme"], "5");

        EXPECT_EQ (permissionBitsOf (QN::PreferencesLock::fileFor (userFile)), 0600);
        EXPECT_FALSE (pointedAt.exists());
    }
}
