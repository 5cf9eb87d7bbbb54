#include "common/TestFolders.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

namespace
{
    /** The process's resident memory in bytes, from /proc (0 where there is none). */
    double residentBytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string key;

        while (status >> key)
        {
            if (key == "VmRSS:")
            {
                double kilobytes = 0.0;
                status >> kilobytes;
                return kilobytes * 1024.0;
            }

            status.ignore (std::numeric_limits<std::streamsize>::max(), '\n');
        }

        return 0.0;
    }

    /** The editor's first paint, as a window would do it. */
    void paintWhole (juce::Component& editor, juce::Image& image)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    /** One opening, construction to first paint; the closing is left out of the timing. */
    void openAndPaint (benchmark::State& state, PluginAudioProcessor& processor, juce::Image& image)
    {
        auto editor = std::make_unique<PluginAudioProcessorEditor> (processor, processor.valueTreeState);
        paintWhole (*editor, image);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    /** What every editor benchmark needs: the folders and a closed local port for the update check. */
    struct EditorRig
    {
        EditorRig() { ::setenv ("TARNWICK_UPDATE_URL", "http://127.0.0.1:9/", 1); }

        juce::ScopedJuceInitialiser_GUI juce;
        TestFolders folders;
        juce::Image image { juce::Image::ARGB, 1163, 541, true };
    };
}

// Construction to first paint, the first time in the process: the pictures are decoded and the
// typefaces opened here. Run it alone (--benchmark_filter=EditorOpenFirst) so that no other
// benchmark does that first, in a few processes of its own. Target: under 200 ms.
static void BM_EditorOpenFirst (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor processor;

    for (auto _ : state)
    {
        openAndPaint (state, processor, rig.image);
    }
}
BENCHMARK (BM_EditorOpenFirst)->Iterations (1)->Unit (benchmark::kMillisecond);

// Construction to first paint with the image cache emptied before each opening: every picture the
// first paint shows is decoded again, as on a first opening; only the typefaces, opened once per
// process, are left out. Repeatable, so its median is steadier than the single first opening.
// Target: under 200 ms.
static void BM_EditorOpenFreshPictures (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor processor;

    // The typefaces and whatever else is made once per process are made here, outside the timing.
    {
        PluginAudioProcessorEditor warmUp (processor, processor.valueTreeState);
        paintWhole (warmUp, rig.image);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        openAndPaint (state, processor, rig.image);
    }
}
BENCHMARK (BM_EditorOpenFreshPictures)->Unit (benchmark::kMillisecond);

// Construction to first paint when an editor was open before: the pictures come from the image
// cache. Target: under 60 ms.
static void BM_EditorReopen (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor processor;
    auto keepCacheWarm = std::make_unique<PluginAudioProcessorEditor> (processor, processor.valueTreeState);
    keepCacheWarm.reset();

    for (auto _ : state)
    {
        openAndPaint (state, processor, rig.image);
    }
}
BENCHMARK (BM_EditorReopen)->Unit (benchmark::kMillisecond);

// A full repaint of the 1163 x 541 editor. Target: median under 8 ms.
static void BM_EditorFullRepaint (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor processor;
    PluginAudioProcessorEditor editor (processor, processor.valueTreeState);
    paintWhole (editor, rig.image);

    for (auto _ : state)
        paintWhole (editor, rig.image);
}
BENCHMARK (BM_EditorFullRepaint)->Unit (benchmark::kMillisecond);

// One timer tick with nothing changed since the last. Target: under 0.2 ms.
static void BM_EditorTimerTickIdle (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor processor;
    PluginAudioProcessorEditor editor (processor, processor.valueTreeState);
    editor.stopTimer();

    for (int i = 0; i < 10; ++i)
        editor.timerCallback();

    for (auto _ : state)
        editor.timerCallback();
}
BENCHMARK (BM_EditorTimerTickIdle)->Unit (benchmark::kMicrosecond);

// The process's memory with one editor open, then with a second instance's editor open as well.
// Target: the second editor adds less than 20 MB.
static void BM_EditorMemory (benchmark::State& state)
{
    EditorRig rig;
    PluginAudioProcessor first, second;

    for (auto _ : state)
    {
        const auto before = residentBytes();
        auto one = std::make_unique<PluginAudioProcessorEditor> (first, first.valueTreeState);
        paintWhole (*one, rig.image);
        const auto withOne = residentBytes();

        auto two = std::make_unique<PluginAudioProcessorEditor> (second, second.valueTreeState);
        paintWhole (*two, rig.image);
        const auto withTwo = residentBytes();

        state.counters["process_MB_one_editor"] = withOne / 1.0e6;
        state.counters["process_MB_two_editors"] = withTwo / 1.0e6;
        state.counters["first_editor_adds_MB"] = (withOne - before) / 1.0e6;
        state.counters["second_editor_adds_MB"] = (withTwo - withOne) / 1.0e6;
    }
}
BENCHMARK (BM_EditorMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
