#pragma once

#include <gtest/gtest.h>

#include "host/AudioFiles.h"
#include "host/PluginHost.h"
#include "host/PluginParameters.h"
#include "host/PluginState.h"
#include "host/Rendering.h"

#include "common/AllocationCounter.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <functional>
#include <thread>

namespace juce
{
    // Readable strings in failure messages.
    inline void PrintTo (const String& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
} // namespace juce

namespace HostingTests
{

inline juce::File getVst3Bundle() { return juce::File (QELM_VST3_BUNDLE); }

/** Runs a pass twice on a thread of its own, as a host's render thread runs a plug-in, and
    counts the allocations of the second pass: the first may set up what later ones reuse.
*/
inline std::size_t allocationsOfSecondPass (const std::function<void()>& pass)
{
    std::size_t allocations = 0;

    std::thread render ([&]
    {
        pass();

        ScopedAllocationCounter counter;
        pass();
        allocations = counter.getCount();
    });

    render.join();
    return allocations;
}

/** The VST3 component inside a hosted instance, for calls that JUCE's hosting makes only its own way. */
inline Steinberg::Vst::IComponent* getVst3Component (juce::AudioPluginInstance& instance)
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } find;

    instance.getExtensions (find);
    return find.component;
}

//==============================================================================
/** The built VST3, opened the way a host opens it. */
class HostedPlugin : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = open();
        ASSERT_NE (plugin, nullptr);
        ids = QelmHost::getParameterIds (*plugin);
    }

    std::unique_ptr<juce::AudioPluginInstance> open()
    {
        juce::String error;
        auto instance = host.open (getVst3Bundle(), 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = QelmHost::findParameter (*plugin, ids, id);

        if (found == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());

        return *found;
    }

    QelmHost::PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::StringArray ids;
};

} // namespace HostingTests
