#include "PluginEditor.h"
#include "common/ChildMode.h"
#include "common/ScopedHome.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
const char* const editorBuilt = "editor built and destroyed";

// Arguments: a working folder. Builds and destroys an editor there, as a host opens and closes
// the window. A crash leaves no word on the output (JUCE's ChildProcess reports a crashed child's
// exit code as 0).
const ChildMode::Registration editorChild ("editor-under-home", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1 || ! juce::File (juce::String::fromUTF8 (arguments[0].c_str())).setAsCurrentWorkingDirectory())
        return 2;

    {
        QELMAudioProcessor processor;
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return 1;
    }

    std::puts (editorBuilt);
    std::fflush (stdout);
    return 0;
});

class EditorUnderAnyHome : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (workingFolder.createDirectory()); }
    void TearDown() override { workingFolder.deleteRecursively(); }

    // JUCE asks the desktop for its settings through GLib's gsettings, which makes its cache under
    // a relative HOME in the working folder: the children work in a throw-away one, named uniquely
    // among test processes running side by side.
    const juce::File workingFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("qelm-editor-home-" + juce::Uuid().toString());
};
} // namespace

// JUCE's font list resolves its "~/…" folders once per process, as the first editor registers the
// embedded font: each HOME needs a process of its own, which inherits it. The framework's own
// lookup resolved "~" against HOME again, without end.
TEST_F (EditorUnderAnyHome, OpensAndClosesWhenHomeIsNoAbsolutePath)
{
    for (const auto* home : homesThatAreNoAbsolutePath)
    {
        const ScopedHomeValue value (home);
        const auto outcome = ChildMode::run ("editor-under-home", { workingFolder.getFullPathName().toStdString() }, 120000);

        EXPECT_TRUE (outcome.finished) << "the editor did not open and close with HOME=" << home;
        EXPECT_TRUE (outcome.output.contains (editorBuilt)) << "HOME=" << home << ": " << outcome.output;
        EXPECT_EQ (outcome.exitCode, 0u) << "HOME=" << home;
    }
}
