/*
 * Reads the vendor, site and email from the built VST3 binary by loading it and calling its module
 * entry, factory and exit functions as a host's scan does. It also checks that the LV2 bundle's
 * turtle holds exactly one homepage IRI and one mailbox IRI. The factory strings are copied out
 * before the library is closed, and an empty error marks success.
 */
#include "hosting/HostingTestHelpers.h"

#include <QN_Components/gui/QN_MakerSite.h>

#include <dlfcn.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant", "-Wextra-semi")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace HostingTests
{
namespace
{
/** The factory information of a VST3 bundle, read the way a host's scan reads it. */
struct Vst3FactoryInfo
{
    std::string vendor, url, email;
    juce::String error;
};

Vst3FactoryInfo readFactoryInfo (const juce::File& bundle)
{
    Vst3FactoryInfo result;
    // Searched recursively under Contents; zero or several matches are an error, not a guess.
    const auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

    if (binaries.size() != 1)
    {
        result.error = "expected one binary in " + bundle.getFullPathName();
        return result;
    }

    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's text
    // rather than later.
    auto* handle = dlopen (binaries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        result.error = dlerror();
        return result;
    }

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*)();

    const auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    const auto exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
    {
        result.error = "missing entry points";
    }
    else if (! entry (handle))
    {
        // ModuleExit is called only after ModuleEntry succeeded, and on every path that opened the
        // library it is closed at the end.
        result.error = "ModuleEntry failed";
    }
    else
    {
        if (auto* factory = getFactory())
        {
            Steinberg::PFactoryInfo info {};

            if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
            {
                result.vendor = info.vendor;
                result.url = info.url;
                result.email = info.email;
            }
            else
            {
                result.error = "getFactoryInfo failed";
            }

            // The factory is released before ModuleExit runs, so nothing of the module is used
            // after its exit.
            factory->release();
        }
        else
        {
            result.error = "no factory";
        }

        exit();
    }

    dlclose (handle);
    return result;
}

/** The IRI of a predicate in a turtle text, e.g. "foaf:homepage <...>", or an error text. */
juce::String iriOf (const juce::String& turtle, const juce::String& predicate)
{
    const auto start = turtle.indexOf (predicate + " <");

    // A second match, searched from one past the first, makes the result an error text, so a
    // duplicated predicate fails the comparison.
    if (start < 0 || turtle.indexOf (start + 1, predicate + " <") >= 0)
        return "(not exactly one " + predicate + ")";

    // Returns the text between the first '<' and the next '>', e.g. "foaf:mbox <mailto:> ;" gives
    // "mailto:"; an empty IRI gives an empty string.
    return turtle.substring (start).fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);
}
} // namespace

TEST (HostedMetadata, Vst3FactoryNamesTheMakerAndItsSite)
{
    const auto info = readFactoryInfo (getVst3Bundle());
    ASSERT_TRUE (info.error.isEmpty()) << info.error;

    EXPECT_EQ (info.vendor, "Quarnel");
    EXPECT_EQ (info.url, QN::makerSiteAddress);
    EXPECT_EQ (info.email, "mailto:");
}

#ifdef QELM_LV2_BUNDLE
// An empty IRI in the turtle resolves to the file itself; the maintainer's mailbox is the bare
// mailto: that the VST3 factory gives too, which names no one and no file.
TEST (HostedMetadata, Lv2MaintainerNamesTheSiteAndNotTheBundlesOwnFile)
{
    const auto turtle = juce::File (QELM_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (turtle.contains ("doap:maintainer"));

    EXPECT_EQ (iriOf (turtle, "foaf:homepage"), juce::String (QN::makerSiteAddress));
    EXPECT_EQ (iriOf (turtle, "foaf:mbox"), juce::String ("mailto:"));
}
#endif

} // namespace HostingTests
