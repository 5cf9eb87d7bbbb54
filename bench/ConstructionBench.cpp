#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    // Every cabinet with an own archive holding all 12 microphones (1417 entries each). The scan
    // only reads entry names, so one-sample entries time it as well as full responses would.
    void installFullLibrary (const juce::File& irFolder)
    {
        irFolder.createDirectory();

        IrArchiveWriter::Options options;
        options.bitsPerSample = 16;

        for (int c = 0; c < CabinetTables::numCabinets; ++c)
        {
            IrArchiveWriter::Cabinet cabinet;
            cabinet.folderName = getCabinetFileName (c);

            for (int m = 0; m < CabinetTables::numMicrophones; ++m)
            {
                IrArchiveWriter::Microphone mic;
                mic.name = CabinetTables::microphoneName (m);
                mic.tokens = IrArchiveWriter::shuffledTokenOrder (c * 100 + m);
                cabinet.microphones.push_back (std::move (mic));
            }

            IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cabinet.folderName + ".cab"), cabinet, options);
        }
    }
}

// Building a processor with the full library installed: 35 own archives of 12 microphones, whose
// central directories the catalogue scan reads (about 50000 entry names). Target: under 50 ms.
static void BM_ProcessorConstructionWithFullLibrary (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    installFullLibrary (folders.irFolder());

    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.cabinetAvailable.getLast());
    }
}

// The same construction with an empty impulse-response folder, for comparison: the difference is
// the scan.
static void BM_ProcessorConstructionWithEmptyLibrary (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;

    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.cabinetAvailable.getLast());
    }
}

// The full library with every archive followed by 800 kB of other bytes, whose names the scan
// still reads (argument 1), or with every archive and "DEFAULT.cab" replaced by 4 MB without an
// end record (argument 0): the scan searches the last megabyte of each for the record. Compare
// with the full library above.
static void BM_ProcessorConstructionWithBytesAfterTheArchives (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    const auto followed = state.range (0) != 0;
    const juce::MemoryBlock zeros (followed ? 800000 : 4000000, true);

    if (followed)
    {
        installFullLibrary (folders.irFolder());

        for (auto archive : folders.irFolder().findChildFiles (juce::File::findFiles, false, "*.cab"))
            archive.appendData (zeros.getData(), zeros.getSize());
    }
    else
    {
        // The archives installFullLibrary would write, under the same names, and "DEFAULT.cab".
        folders.irFolder().createDirectory();

        for (int c = 0; c < CabinetTables::numCabinets; ++c)
            folders.irFolder().getChildFile (getCabinetFileName (c) + ".cab").replaceWithData (zeros.getData(), zeros.getSize());

        folders.irFolder().getChildFile ("DEFAULT.cab").replaceWithData (zeros.getData(), zeros.getSize());
    }

    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.cabinetAvailable.getLast());
    }
}

BENCHMARK (BM_ProcessorConstructionWithFullLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorConstructionWithEmptyLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorConstructionWithBytesAfterTheArchives)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
