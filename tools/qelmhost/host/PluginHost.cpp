/*
 * Opens VST3 and LV2 bundles through JUCE's format manager and remembers what each bundle's scan
 * found. open checks the path and scans a bundle only the first time its full path is seen, then
 * instantiates the first description found. scan picks the format by extension; for LV2 it keeps
 * only the plug-ins the bundle's manifest names.
 */
#include "PluginHost.h"

namespace QelmHost
{

PluginHost::PluginHost()
{
    // Registers the formats this JUCE build enables; when one is absent, findFormat gives nullptr
    // and scan finds nothing.
    formats.addDefaultFormats();
}

juce::AudioPluginFormat* PluginHost::findFormat (const juce::String& name) const
{
    for (auto* format : formats.getFormats())
        if (format->getName() == name)
            return format;

    return nullptr;
}

void PluginHost::scan (const juce::File& bundle, juce::OwnedArray<juce::PluginDescription>& types)
{
    if (bundle.hasFileExtension ("vst3"))
    {
        if (auto* vst3 = findFormat ("VST3"))
            vst3->findAllTypesForFile (types, bundle.getFullPathName());
    }
    else if (auto* lv2 = findFormat ("LV2"))
    {
        // LV2 plug-ins are known by URI only: load the bundle's folder, then keep the URIs
        // that the bundle's own manifest names.
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        // Searching the parent folder reaches sibling bundles too, so a URI is kept only when the
        // manifest holds it inside angle brackets, the way Turtle writes URIs.
        const auto uris = lv2->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                      false, false);

        for (const auto& uri : uris)
            if (manifest.contains ("<" + uri + ">"))
                lv2->findAllTypesForFile (types, uri);
    }
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::open (const juce::File& bundle,
                                                             double sampleRate,
                                                             int blockSize,
                                                             juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    // The list is semicolon-separated, so either extension passes.
    if (! bundle.hasFileExtension ("vst3;lv2"))
    {
        error = "not a VST3 or LV2 bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    // Loading an LV2 bundle's folder again makes lilv reload the plug-ins of the instances already
    // open, so each bundle is scanned once.
    const auto [scanned, isNew] = typesByBundle.try_emplace (bundle.getFullPathName());
    auto& types = scanned->second;

    // try_emplace leaves an existing entry alone, so a bundle whose scan found nothing is not
    // scanned again either.
    if (isNew)
        scan (bundle, types);

    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String formatError;
    // When a bundle holds several plug-ins, only the first is used.
    auto instance = formats.createPluginInstance (*types.getFirst(), sampleRate, blockSize, formatError);

    if (instance == nullptr)
        error = "cannot open the plug-in in " + bundle.getFullPathName()
                + (formatError.isNotEmpty() ? ": " + formatError : juce::String());

    return instance;
}

} // namespace QelmHost
