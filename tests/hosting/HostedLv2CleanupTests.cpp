#include "hosting/HostingTestHelpers.h"
#include "hosting/Lv2TestHost.h"

#include "common/ChildMode.h"
#include "common/WindowManagerAtoms.h"


#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#ifdef QELM_LV2_BUNDLE

namespace HostingTests
{

namespace
{
// Arguments: "idling" or "waiting", what the UI thread does while a worker cleans up an instance.
// Opens two instances, the first with its UI, and exits with 0 once the second is cleaned up on a
// thread of its own and everything is closed again.
const ChildMode::Registration cleanupChild ("lv2-cleanup-on-a-worker", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return 2;

    const auto libraries = juce::File (QELM_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.so");
    juce::DynamicLibrary library;

    if (libraries.size() != 1 || ! library.open (libraries.getFirst().getFullPathName()))
        return ChildMode::failure ("the bundle's library does not open");

    const auto getDescriptor = (LV2_Descriptor_Function) library.getFunction ("lv2_descriptor");
    const auto getUiDescriptor = (LV2UI_DescriptorFunction) library.getFunction ("lv2ui_descriptor");
    const auto* descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;
    const auto* uiDescriptor = getUiDescriptor != nullptr ? getUiDescriptor (0) : nullptr;

    if (descriptor == nullptr || uiDescriptor == nullptr)
        return ChildMode::failure ("no descriptors");

    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));

    if (idle == nullptr)
        return ChildMode::failure ("no idle interface");

    UridMap map;
    const int32_t maxBlock = 512;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock), map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* const features[] = { &mapFeature, &bounded, &optionsFeature, nullptr };

    auto* withUi = descriptor->instantiate (descriptor, 48000.0, QELM_LV2_BUNDLE, features);
    auto* cleanedUpOnWorker = descriptor->instantiate (descriptor, 48000.0, QELM_LV2_BUNDLE, features);

    if (withUi == nullptr || cleanedUpOnWorker == nullptr)
        return ChildMode::failure ("the instances do not open");

    // The host's window, which the UI goes into. Without the title-bar style the framework names
    // a window-manager atom that a bare X server may lack.
    if (QelmTests::windowManagerAtoms.display == nullptr)
        return ChildMode::failure ("no display");

    juce::Component window;
    window.setSize (400, 400);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);

    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, withUi };
    const LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    const LV2_Feature* const uiFeatures[] = { &instanceAccess, &parent, &mapFeature, nullptr };
    LV2UI_Widget widget = nullptr;

    auto* ui = uiDescriptor->instantiate (uiDescriptor, descriptor->URI, QELM_LV2_BUNDLE,
                                          [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                          nullptr, &widget, uiFeatures);

    if (ui == nullptr || widget == nullptr)
        return ChildMode::failure ("the UI does not open");

    juce::WaitableEvent cleanedUp;
    std::thread worker ([&]
    {
        descriptor->cleanup (cleanedUpOnWorker);
        cleanedUp.signal();
    });

    // A host's UI thread calls idle() now and then; or it waits for the worker and calls nothing.
    if (arguments[0] == "idling")
        while (! cleanedUp.wait (10))
            idle->idle (ui);

    worker.join();

    uiDescriptor->cleanup (ui);
    descriptor->cleanup (withUi);
    return 0;
});
} // namespace

// LV2 lets a host clean an instance up on a thread other than its UI thread. While a UI of the
// plug-in is open, the plug-in's messages run only when the host's UI thread calls the UI's
// idle(), and a host that cleans up on a worker may have its UI thread wait for that worker.
// Cleanup returns either way. It runs in a process of its own, which is ended should it hang.
TEST (HostedLv2Cleanup, OnAWorkerReturnsWhetherTheUiThreadIdlesOrWaitsForTheWorker)
{
    for (const std::string uiThread : { "idling", "waiting" })
    {
        const auto outcome = ChildMode::run ("lv2-cleanup-on-a-worker", { uiThread }, 60000);
        EXPECT_TRUE (outcome.finished) << uiThread << ": the cleanup did not return";
        EXPECT_EQ (outcome.exitCode, 0u) << uiThread << ": " << outcome.output;
    }
}

} // namespace HostingTests

#endif
