#include <benchmark/benchmark.h>

#include <QN_Components/QN_Components.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

/** A folder of its own for a benchmark's preferences file, removed afterwards. */
struct ScratchFile
{
    ScratchFile() { folder.createDirectory(); }
    ~ScratchFile() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("qelm-preferences-benchmark");
    const std::string path = folder.getChildFile ("QELM.preferences").getFullPathName().toStdString();
};

/** One changed key saved and on the disk, as a window's every change is: the writer's lock, read,
    merge, write, sync and rename, and the hand-over to it and back.
*/
void BM_SaveOneKey (benchmark::State& state)
{
    const ScratchFile file;
    QN::PreferencesManager store (QN::PreferencesManager::Files { file.path, {} });
    int width = 400;

    for (auto _ : state)
    {
        store.getUserSettings()->setValue ("width", ++width);

        if (! store.saveIfNeeded (30000))
            state.SkipWithError ("the save failed");
    }
}

/** What a window's thread spends on one step of a resize, as the editor saves it, while another
    program keeps the disk busy with writes it syncs one by one (as a recording does).
*/
void BM_ResizeStepWhileTheDiskIsBusy (benchmark::State& state)
{
    const ScratchFile file;
    std::atomic<bool> done { false };

    std::thread busyDisk ([&]
    {
        const auto load = file.folder.getChildFile ("load").getFullPathName().toStdString();
        const std::vector<char> block (1 << 20, 'x');

        while (! done)
        {
            const auto fd = ::open (load.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

            if (fd < 0)
                break;

            for (int i = 0; i < 16 && ! done; ++i)
                if (::write (fd, block.data(), block.size()) > 0)
                    ::fsync (fd);

            ::close (fd);
            ::unlink (load.c_str());
        }
    });

    {
        QN::PreferencesManager store (QN::PreferencesManager::Files { file.path, {} });
        int width = 400;

        for (auto _ : state)
        {
            store.getUserSettings()->setValue ("width", ++width);
            store.saveIfNeeded();
        }
    }

    done = true;
    busyDisk.join();
}
} // namespace

BENCHMARK (BM_ReadLimitOfDistinctKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SalvageLimitOfDistinctKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveOneKey)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ResizeStepWhileTheDiskIsBusy)->Unit (benchmark::kMicrosecond)->UseRealTime();
