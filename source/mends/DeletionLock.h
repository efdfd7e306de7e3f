#pragma once

// Included by QELM's build inside JUCE's plug-in wrappers (cmake/QelmFrameworkFixes*.cmake), in
// the wrapper's namespace and after its own includes, so it names JUCE's types as the wrapper does.

/** The MessageManager's lock, taken to delete what the plug-in's message thread may be using (a
    processor whose timers it calls), and waited for one second at most.

    While a host's UI thread runs the plug-in's messages (it does while an editor is open), the
    lock comes only when that thread next runs them, and a host may delete an instance on a thread
    of its own while its UI thread waits for that thread: the lock would never come. When the
    message thread has not reached the lock's message within the second, it is not running the
    plug-in's messages, so none of the processor's callbacks is under way, and the deletion goes
    ahead without the lock.
*/
class DeletionLock
{
public:
    static constexpr int timeoutMilliseconds = 1000;

    DeletionLock() = default;

    /** Takes the lock, or gives up at the deadline; true when it is held. The lock is released
        when this object goes.
    */
    bool enter()
    {
        // The message thread itself, or a thread that holds the lock already, needs no wait.
        if (MessageManager::existsAndIsLockedByCurrentThread())
            return true;

        return deadlines->enter (lock, timeoutMilliseconds);
    }

private:
    /** MessageManager::Lock waits without end until another thread aborts the wait, as
        MessageManagerLock has a thread's exit signal abort it. One thread aborts every deletion's
        wait at its deadline: started by the first wait, stopped when the last DeletionLock goes.
    */
    class Deadlines : private Thread
    {
    public:
        Deadlines() : Thread ("Deletion lock deadlines") {}
        ~Deadlines() override { stopThread (-1); }

        bool enter (const MessageManager::Lock& lock, int timeout)
        {
            {
                const ScopedLock sl (guard);

                // Nothing would end the wait.
                if (! isThreadRunning() && ! startThread())
                    return false;

                waits.push_back ({ &lock, Time::getMillisecondCounterHiRes() + timeout });
            }

            notify();

            // A fresh lock's wait ends without the lock only when aborted here, or at once when
            // the message manager takes no more messages: neither is worth a second try.
            const auto entered = lock.tryEnter();

            const ScopedLock sl (guard);
            waits.erase (std::find_if (waits.begin(), waits.end(), [&] (const Wait& w) { return w.lock == &lock; }));
            return entered;
        }

    private:
        struct Wait
        {
            const MessageManager::Lock* lock;
            double deadline;
            bool aborted = false;
        };

        void run() override
        {
            while (! threadShouldExit())
            {
                auto untilNext = -1;

                {
                    const ScopedLock sl (guard);
                    const auto now = Time::getMillisecondCounterHiRes();

                    for (auto& w : waits)
                    {
                        if (w.aborted)
                            continue;

                        if (now >= w.deadline)
                        {
                            w.lock->abort();
                            w.aborted = true;
                        }
                        else
                        {
                            const auto left = jmax (1, (int) std::ceil (w.deadline - now));
                            untilNext = untilNext < 0 ? left : jmin (untilNext, left);
                        }
                    }
                }

                wait (untilNext);
            }
        }

        CriticalSection guard;
        std::vector<Wait> waits;
    };

    SharedResourcePointer<Deadlines> deadlines;
    MessageManager::Lock lock;

    JUCE_DECLARE_NON_COPYABLE (DeletionLock)
};
