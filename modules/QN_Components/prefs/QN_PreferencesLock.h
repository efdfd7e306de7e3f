#pragma once

namespace QN
{

/** Keeps every other save of a preferences file out while it lives, if it got the lock within
    the timeout: other threads of this process and other processes of the same user alike.

    The lock is a file of the user's own beside the preferences file (see fileFor()), opened
    without following links, private to the user, and locked with the system's own call. No
    other account can hold it, remove it or point it elsewhere, and a lock that cannot be had in
    time is reported as such, never as held. File locks are not meant to keep the threads of one
    process apart (some file systems lock per process), so a lock within the process comes first.
*/
class PreferencesLock
{
public:
    PreferencesLock (const juce::File& preferencesFile, int timeoutMs);
    ~PreferencesLock();

    bool isHeld() const noexcept { return held; }

    /** The lock's file for a preferences file: next to it, named after it. */
    static juce::File fileFor (const juce::File& preferencesFile);

private:
    bool lockFile (const juce::File& lock, juce::uint32 deadline);

    std::unique_lock<std::timed_mutex> withinProcess;

   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> betweenProcesses;
   #else
    int descriptor = -1;
   #endif

    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (PreferencesLock)
};

} // namespace QN
