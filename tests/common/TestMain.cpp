#include "ChildMode.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if defined (__SANITIZE_THREAD__)
// JUCE's own race, which ThreadSanitizer reports in the plug-in loaded here: the LV2 UI's idle()
// sets the host's UI thread as the message thread again on every call, under a mutex, while another
// thread asking for the message manager's lock compares itself with that thread unlocked. The two
// values are the same thread every time, and the asking thread is neither.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::MessageManager::currentThreadHasLockedMessageManager\n";
}
#endif

// juce::ScopedJuceInitialiser_GUI holds the message manager and caches for the whole run, as a
// host would. Every editor a test opens stores its preferences under a throw-away home, never the
// user's own.
int main (int argc, char** argv)
{
    if (const auto exitCode = ChildMode::runIfAsked (argc, argv))
        return *exitCode;

    testing::InitGoogleTest (&argc, argv);
    ScopedHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
