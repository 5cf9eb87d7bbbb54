#include "NestedPresets.h"
#include "common/TestFolders.h"
#include "menubar/LoopbackServer.h"
#include "menubar/ScopedServiceUrl.h"
#include "menubar/MenuComponent.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// Building the menu bar while its update request goes to a service that never answers: the
// request must not hold up the editor. (Deleting the bar, which cancels the request, is not timed.)
static void BM_MenuBarConstructionWithSilentService (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    LoopbackServer silentService (0, {});
    ScopedServiceUrl service (silentService.baseUrl());

    PluginAudioProcessor processor;

    for (auto _ : state)
    {
        auto bar = std::make_unique<kestrine::MenuComponent> (processor.presetManager.get());
        benchmark::DoNotOptimize (bar.get());

        state.PauseTiming();
        bar.reset();
        state.ResumeTiming();
    }
}

// Closing the menu bar (as closing the editor does) while its update request waits for a service
// that answers only after three seconds: closing must not wait for the request. The bar is built,
// and the request seen to arrive at the service, outside the timing.
static void BM_MenuBarCloseWithRequestInFlight (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    LoopbackServer slowService (200, juce::MemoryBlock ("false", 5), 3000);
    ScopedServiceUrl service (slowService.baseUrl());

    PluginAudioProcessor processor;
    int requests = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto bar = std::make_unique<kestrine::MenuComponent> (processor.presetManager.get());

        if (! slowService.waitForRequests (++requests))
        {
            state.SkipWithError ("the update request never reached the service");
            break;
        }

        state.ResumeTiming();
        bar.reset();
    }
}

// Rebuilding the preset menu (as every opening of the menu does) over 500 presets in nested folders.
static void BM_PresetMenuBuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    ScopedServiceUrl service ("http://127.0.0.1:9/");
    installNestedPresets (folders, (int) state.range (0));

    PluginAudioProcessor processor;
    kestrine::MenuComponent bar (processor.presetManager.get());

    for (auto _ : state)
    {
        bar.refreshPresetDisplay (false);
        benchmark::DoNotOptimize (bar.getPresetMenu()->getNumItems());
    }
}

BENCHMARK (BM_MenuBarConstructionWithSilentService)->Unit (benchmark::kMillisecond)->Iterations (10)->Repetitions (3)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_MenuBarCloseWithRequestInFlight)->Unit (benchmark::kMillisecond)->Iterations (10)->Repetitions (3)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_PresetMenuBuild)->Arg (500)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
