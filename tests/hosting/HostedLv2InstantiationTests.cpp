/*
 * Opens the built LV2 library directly, takes its first descriptor and instantiates it once per
 * case. Each case gives the maximum block length option as an Int or a Long atom and expects an
 * instance only when the value is positive and fits in a 32-bit int.
 */
#include "hosting/HostingTestHelpers.h"
#include "hosting/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#ifdef QELM_LV2_BUNDLE

namespace HostingTests
{

// The built bundle's library opened directly, as an LV2 host opens it, so that the maximum block
// length can be given in any of the atom types and values that a host may send.
TEST (HostedLv2Instantiation, MaximumBlockLengthThatIsNotAPositiveIntIsRefusedAndTheLargestIntOpens)
{
    const auto libraries = juce::File (QELM_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.so");
    // The bundle folder is searched without recursion and must hold exactly one shared library.
    ASSERT_EQ (libraries.size(), 1);

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (libraries.getFirst().getFullPathName()));

    const auto getDescriptor = (LV2_Descriptor_Function) library.getFunction ("lv2_descriptor");
    ASSERT_NE (getDescriptor, nullptr);
    const auto* descriptor = getDescriptor (0);
    ASSERT_NE (descriptor, nullptr);

    struct Case
    {
        const char* type;
        int64_t value;
        bool opens;
    };

    // The last Long case must be refused although its low 32 bits are 512, so it passes only if
    // the Long is range-checked rather than truncated.
    const Case cases[] = {
        { LV2_ATOM__Int,  512,                       true },
        { LV2_ATOM__Long, 512,                       true },
        { LV2_ATOM__Int,  INT32_MAX,                 true },  // taken whole, it would set aside 16 GB
        { LV2_ATOM__Long, -1,                        false },
        { LV2_ATOM__Int,  -5,                        false },
        { LV2_ATOM__Int,  0,                         false },
        { LV2_ATOM__Long, 0x80000000ll,              false },
        { LV2_ATOM__Int,  INT32_MIN,                 false },
        { LV2_ATOM__Long, (1ll << 32) + 512,         false },
    };

    for (const auto& c : cases)
    {
        // A fresh map per case; it is declared before the instance, and the instance is cleaned up
        // before the iteration ends, so the map outlives it.
        UridMap map;
        const auto isLong = juce::String (c.type) == LV2_ATOM__Long;
        // Used only for Int cases, whose values all fit in 32 bits, so the cast loses nothing.
        const auto asInt = (int32_t) c.value;

        // The option's size follows its type, 8 bytes for a Long and 4 for an Int; the all-zero
        // entry ends the list.
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength),
              isLong ? (uint32_t) sizeof (int64_t) : (uint32_t) sizeof (int32_t), map (c.type),
              isLong ? (const void*) &c.value : (const void*) &asInt },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };

        const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // LV2_Feature::data is a non-const pointer, so the const array is cast to fit.
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature* const features[] = { &mapFeature, &bounded, &optionsFeature, nullptr };

        // The part of the type URI after '#', e.g. "Long -1", names the failing case.
        const auto label = juce::String (c.type).fromLastOccurrenceOf ("#", false, false) + " " + juce::String (c.value);
        const auto instance = descriptor->instantiate (descriptor, 48000.0, QELM_LV2_BUNDLE, features);
        EXPECT_EQ (instance != nullptr, c.opens) << label;

        if (instance != nullptr)
            descriptor->cleanup (instance);
    }
}

} // namespace HostingTests

#endif
