#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "dsp/DSPmain.h"
#include "editor/SlotEditor.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
    /** Cabinet 18 with microphone "57", every entry a stored 9600-sample 24-bit WAV of decaying
        noise. */
    void installSlotOneCabinet (const juce::File& irFolder)
    {
        irFolder.createDirectory();
        IrArchiveWriter::Options options;
        options.bitsPerSample = 24;
        options.compressionLevel = 0;

        IrArchiveWriter::Microphone mic;
        mic.name = "57";
        mic.audio = [] (const juce::String& id)
        {
            juce::Random random (IrArchiveWriter::positionIndex (id) + 1);
            juce::AudioBuffer<float> audio (1, 9600);

            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f * std::exp (-(float) i / 1500.0f));

            return audio;
        };

        IrArchiveWriter::Cabinet cabinet;
        cabinet.folderName = getCabinetFileName (18);
        cabinet.microphones.push_back (mic);
        IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cabinet.folderName + ".cab"), cabinet, options);
    }

    /** Slot 1's panel on a processor prepared at 48000 Hz, both slots loaded once. */
    struct SlotPanel
    {
        SlotPanel()
        {
            installSlotOneCabinet (folders.irFolder());
            processor = std::make_unique<PluginAudioProcessor>();
            processor->prepareToPlay (48000.0, 512);
            processor->dspEngine->loadIR (18, 0, "Z00_XC00_W00", "2");
            panel = std::make_unique<SlotEditor> (*processor, processor->valueTreeState, "1");
            panel->setSize (580, 480);
            panel->loadSelectedIR();
        }

        ~SlotPanel() { panel.reset(); }

        TestFolders folders;
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<SlotEditor> panel;
    };

    void reportTimes (benchmark::State& state, std::vector<double>& micros)
    {
        if (micros.empty())
            return;

        std::sort (micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[(size_t) ((double) (micros.size() - 1) * 0.99)];
        state.counters["worst_us"] = micros.back();
    }

    template <typename Fn>
    void timeOnce (std::vector<double>& micros, Fn&& fn)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
}

//==============================================================================
// A drag across the 13 lateral positions on the message thread: each step is one value change of
// the hidden lateral slider, which loads the stored 9600-sample entry and renders. Target: median
// under 3 ms.
static void BM_SlotPositionChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SlotPanel slot;
    auto& lateral = *slot.panel->aimJoystick->aimXSlider;
    std::vector<double> micros;
    int step = 0;

    for (auto _ : state)
    {
        // Back and forth over -6..6, so every iteration changes the value.
        const auto phase = step++ % 24;
        const auto value = phase < 12 ? -6 + phase : 6 - (phase - 12);
        timeOnce (micros, [&] { lateral.setValue ((double) value, juce::sendNotificationSync); });
    }

    reportTimes (state, micros);
}
BENCHMARK (BM_SlotPositionChange)->Iterations (600)->Unit (benchmark::kMicrosecond);

// The easy-mode switch while easy mode is off: each hover, press or release of its button reloads
// the slot. Target: median under 3 ms.
static void BM_SlotSwapSwitchStateChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SlotPanel slot;
    auto& button = *slot.panel->swapToggle->imageButton;
    const juce::Button::ButtonState states[] = { juce::Button::buttonOver, juce::Button::buttonDown,
                                                 juce::Button::buttonOver, juce::Button::buttonNormal };
    std::vector<double> micros;
    int i = 0;

    for (auto _ : state)
        timeOnce (micros, [&] { button.setState (states[i++ % 4]); });

    reportTimes (state, micros);
}
BENCHMARK (BM_SlotSwapSwitchStateChange)->Iterations (600)->Unit (benchmark::kMicrosecond);
