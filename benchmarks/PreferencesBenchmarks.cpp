#include <benchmark/benchmark.h>

#include <QN_Components/QN_Components.h>

namespace
{
/** A preferences file at the size limit, filled with distinct short keys: the most entries a file
    can hold, whole or (with a last '<') damaged and salvaged.
*/
std::string fileOfDistinctKeys (bool damaged)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    const std::string tail = damaged ? "</PROPERTIES>\n<" : "</PROPERTIES>\n";
    std::string body;

    for (int i = 0;; ++i)
    {
        const auto entry = "<VALUE name=\"k" + std::to_string (i) + "\" val=\"\"/>";

        if (head.size() + body.size() + entry.size() + tail.size() > QN::PreferencesFileFormat::maxFileBytes)
            break;

        body += entry;
    }

    return head + body + tail;
}

void parseRepeatedly (benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (QN::PreferencesFileFormat::parse (bytes.data(), bytes.size()));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.size());
}

void BM_ReadLimitOfDistinctKeys (benchmark::State& state)
{
    parseRepeatedly (state, fileOfDistinctKeys (false));
}

void BM_SalvageLimitOfDistinctKeys (benchmark::State& state)
{
    parseRepeatedly (state, fileOfDistinctKeys (true));
}

/** One changed key saved, as a window does on every step of a resize: lock, read, merge, write,
    sync and rename.
*/
void BM_SaveOneKey (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("qelm-preferences-benchmark");
    const auto file = folder.getChildFile ("QELM.preferences").getFullPathName().toStdString();

    {
        QN::PreferencesManager store (QN::PreferencesManager::Files { file, {} });
        int width = 400;

        for (auto _ : state)
        {
            store.getUserSettings()->setValue ("width", ++width);

            if (store.needsToBeSaved())
                state.SkipWithError ("the save failed");
        }
    }

    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_ReadLimitOfDistinctKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SalvageLimitOfDistinctKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveOneKey)->Unit (benchmark::kMicrosecond);
