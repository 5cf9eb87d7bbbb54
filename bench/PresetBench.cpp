#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

namespace
{
    // 500 presets spread over nested folders of all three kinds, each a full state block as the
    // processor writes it, with the default factory preset among them.
    void installPresets (const TestFolders& folders, int count)
    {
        juce::MemoryBlock block;

        {
            PluginAudioProcessor maker;
            maker.getStateInformation (block);
        }

        const auto settings = folders.settingsFolder();
        const juce::File roots[] = { settings.getChildFile ("Presets/Factory"),
                                     settings.getChildFile ("Presets/Artists"),
                                     folders.userPresetFolder() };

        auto write = [&block] (const juce::File& file)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithData (block.getData(), block.getSize());
        };

        write (roots[0].getChildFile ("Vantreli.preset"));

        for (int i = 1; i < count; ++i)
        {
            const auto& root = roots[i % 3];
            const auto folder = root.getChildFile ("Group " + juce::String ((i / 3) % 8))
                                    .getChildFile ("Set " + juce::String ((i / 24) % 3));
            write (folder.getChildFile ("Preset " + juce::String (i) + ".preset"));
        }
    }
}

// Building a processor (the store scans every preset folder, rewrites "files.xml" and loads the
// default preset) with the argument's number of presets installed: 500, and none for comparison.
static void BM_ProcessorConstructionWithPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;

    if (state.range (0) > 0)
        installPresets (folders, (int) state.range (0));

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
    installPresets (folders, 500);
    PluginAudioProcessor processor;

    for (auto _ : state)
        processor.presetManager->loadIndex();
}

BENCHMARK (BM_ProcessorConstructionWithPresets)->Arg (500)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetIndexRebuildWith500Presets)->Unit (benchmark::kMillisecond);
