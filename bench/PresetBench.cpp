#include "NestedPresets.h"
#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

// Building a processor (the store scans every preset folder, rewrites "files.xml" and loads the
// default preset) with the argument's number of presets installed: 500, and none for comparison.
static void BM_ProcessorConstructionWithPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;

    if (state.range (0) > 0)
        installNestedPresets (folders, (int) state.range (0));

    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.presetManager->currentPreset.isValid());
    }
}

// The index rebuild alone (as after a deletion) over 500 presets.
static void BM_PresetIndexRebuildWith500Presets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    installNestedPresets (folders, 500);
    PluginAudioProcessor processor;

    for (auto _ : state)
        processor.presetManager->loadIndex();
}

// Reading a "files.xml" of nearly 8 MB whose root carries hundreds of thousands of distinct
// attribute names, which a full parse would put one by one into JUCE's string pool. Every load
// rewrites the index from the folders, so each round puts the file back first.
static void BM_PresetIndexLoadOfDistinctAttributeNames (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    PluginAudioProcessor processor;

    std::string text = "<Index";

    for (int i = 0; text.size() < 8 * 1024 * 1024 - 64; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    text += "/>";
    const auto indexFile = folders.settingsFolder().getChildFile ("files.xml");

    for (auto _ : state)
    {
        state.PauseTiming();
        indexFile.replaceWithData (text.data(), text.size());
        state.ResumeTiming();

        processor.presetManager->loadIndex();
    }
}

BENCHMARK (BM_ProcessorConstructionWithPresets)->Arg (500)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetIndexRebuildWith500Presets)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetIndexLoadOfDistinctAttributeNames)->Unit (benchmark::kMillisecond);
