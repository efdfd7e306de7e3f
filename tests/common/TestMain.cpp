#include "ChildMode.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
