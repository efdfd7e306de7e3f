#include "hosting/HostingTestHelpers.h"

#include "common/ChildMode.h"
#include "common/WindowManagerAtoms.h"


namespace juce
{
    // The framework's own step of its message loop, as its plug-in clients take it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace HostingTests
{

namespace
{
// Arguments: "running" or "waiting", what the UI thread does while a worker releases a component.
// Opens two instances, the first with its editor, and exits with 0 once the second's component
// has been released on a thread of its own and everything is closed again.
const ChildMode::Registration releaseChild ("vst3-release-on-a-worker", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return 2;

    // Without the title-bar style the framework names a window-manager atom that a bare X server
    // may lack.
    if (QelmTests::windowManagerAtoms.display == nullptr)
        return ChildMode::failure ("no display");

    QelmHost::PluginHost host;
    juce::String error;
    auto withEditor = host.open (getVst3Bundle(), 48000.0, 512, error);
    auto releasedOnWorker = host.open (getVst3Bundle(), 48000.0, 512, error);

    if (withEditor == nullptr || releasedOnWorker == nullptr)
        return ChildMode::failure ("the instances do not open");

    // Attached to the host's window, the editor hands the plug-in's messages to the host's run loop.
    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor->createEditorIfNeeded());

    if (editor == nullptr)
        return ChildMode::failure ("no editor");

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    // Once JUCE's hosting has let go of the instance, this is the component's last reference.
    auto* component = getVst3Component (*releasedOnWorker);

    if (component == nullptr)
        return ChildMode::failure ("no component");

    component->addRef();
    releasedOnWorker.reset();

    juce::WaitableEvent released;
    std::thread worker ([&]
    {
        component->release();
        released.signal();
    });

    // A host's UI thread runs its loop, or waits for the worker and runs nothing.
    if (arguments[0] == "running")
        while (! released.wait (10))
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}

    worker.join();

    editor.reset();
    withEditor.reset();
    return 0;
});
} // namespace

// A host may let go of a component on a thread other than its UI thread. While an editor of the
// plug-in is attached, the plug-in's messages run only from the host's run loop on its UI thread,
// and that thread may be waiting for the one releasing. The release returns either way. It runs
// in a process of its own, which is ended should it hang.
TEST (HostedVst3Release, OnAWorkerReturnsWhetherTheUiThreadRunsItsLoopOrWaitsForTheWorker)
{
    for (const std::string uiThread : { "running", "waiting" })
    {
        const auto outcome = ChildMode::run ("vst3-release-on-a-worker", { uiThread }, 60000);
        EXPECT_TRUE (outcome.finished) << uiThread << ": the release did not return";
        EXPECT_EQ (outcome.exitCode, 0u) << uiThread << ": " << outcome.output;
    }
}

} // namespace HostingTests
