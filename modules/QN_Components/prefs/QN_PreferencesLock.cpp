/*
 * The constructor first takes a mutex shared by every lock in the process, waiting up to the
 * timeout, and only then locks a ".lock" file beside the preferences file against other processes.
 * Both waits share one deadline, so together they stay within the timeout. On POSIX the file is
 * opened without following links and locked with a non-blocking flock, retried every millisecond
 * until the deadline. On Windows a named inter-process lock is used instead. The destructor closes
 * the descriptor, which drops the flock, and the unique_lock member then releases the mutex.
 */
#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace QN
{

namespace PreferencesLockDetail
{
    // One for every preferences file: saves are short, and so are the waits for them.
    std::timed_mutex& savesInThisProcess()
    {
        static std::timed_mutex mutex;
        return mutex;
    }

    bool isPast (juce::uint32 deadline) noexcept
    {
        // The signed cast keeps the answer right across the counter's wrap: with the deadline at 4
        // after wrapping and the counter at 0xFFFFFFFA, the difference reads as -10, so the
        // deadline is not past.
        return (juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0;
    }
} // namespace PreferencesLockDetail

//==============================================================================
PreferencesLock::PreferencesLock (const juce::File& preferencesFile, int timeoutMs)
    : withinProcess (PreferencesLockDetail::savesInThisProcess(), std::defer_lock)
{
    // The deadline is fixed before waiting on the mutex, so the file lock only gets what time is
    // left; a negative timeout becomes 0, which allows a single try.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // If the mutex isn't had in time, held stays false and the lock file is never touched.
    if (withinProcess.try_lock_for (std::chrono::milliseconds (juce::jmax (0, timeoutMs))))
        held = lockFile (fileFor (preferencesFile), deadline);
}

PreferencesLock::~PreferencesLock()
{
   #if ! JUCE_WINDOWS
    // Closing the file lets go of its lock.
    if (descriptor >= 0)
        ::close (descriptor);
   #endif
}

juce::File PreferencesLock::fileFor (const juce::File& preferencesFile)
{
    return preferencesFile.getSiblingFile (preferencesFile.getFileName() + ".lock");
}

bool PreferencesLock::lockFile (const juce::File& lock, juce::uint32 deadline)
{
    using PreferencesLockDetail::isPast;

    if (lock == juce::File() || ! lock.getParentDirectory().createDirectory())
        return false;

   #if JUCE_WINDOWS
    betweenProcesses = std::make_unique<juce::InterProcessLock> ("com.quarnel.preferences");
    // When the deadline is past, this value is negative, but isPast() short-circuits before
    // enter() could use it.
    const auto remainingMs = (int) (deadline - juce::Time::getMillisecondCounter());
    return ! isPast (deadline) && betweenProcesses->enter (remainingMs);
   #else
    descriptor = ::open (lock.getFullPathName().toRawUTF8(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    struct stat info {};

    // A directory or device at the path is refused; the open descriptor is still closed by the
    // destructor.
    if (descriptor < 0 || ::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;

        // An interrupted call is retried at once, without checking the deadline.
        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK || isPast (deadline))
            return false;

        juce::Thread::sleep (1);
    }
   #endif
}

} // namespace QN
