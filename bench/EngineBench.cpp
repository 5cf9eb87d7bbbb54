#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    constexpr int entryLength = 9600;

    juce::AudioBuffer<float> decayingNoise (int seed, int length = entryLength)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> audio (1, length);

        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f * std::exp (-(float) i / 1500.0f));

        return audio;
    }

    /** The two default cabinets, each with the two default microphones, every entry a stored
        9600-sample 24-bit WAV. */
    void installDefaultSlots (const juce::File& irFolder)
    {
        irFolder.createDirectory();
        IrArchiveWriter::Options options;
        options.bitsPerSample = 24;
        options.compressionLevel = 0;

        for (auto cabinetIndex : { 18, 23 })
        {
            IrArchiveWriter::Cabinet cabinet;
            cabinet.folderName = getCabinetFileName (cabinetIndex);

            for (auto micIndex : { 0, 8 })
            {
                IrArchiveWriter::Microphone mic;
                mic.name = CabinetTables::microphoneName (micIndex);
                mic.audio = [cabinetIndex, micIndex] (const juce::String& id)
                {
                    return decayingNoise (cabinetIndex * 1000 + micIndex * 117 + IrArchiveWriter::positionIndex (id));
                };
                cabinet.microphones.push_back (std::move (mic));
            }

            IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cabinet.folderName + ".cab"), cabinet, options);
        }
    }

    void setParameter (PluginAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Per-iteration times: the median and the worst go into the report as counters. */
    struct IterationTimes
    {
        std::vector<double> micros;

        template <typename Fn>
        void time (Fn&& fn)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }

        void report (benchmark::State& state)
        {
            if (micros.empty())
                return;

            std::sort (micros.begin(), micros.end());
            state.counters["median_us"] = micros[micros.size() / 2];
            state.counters["p99_us"] = micros[(size_t) ((double) (micros.size() - 1) * 0.99)];
            state.counters["worst_us"] = micros.back();
        }
    };

    /** A processor prepared at 48000 Hz whose first blocks have loaded both slots and whose
        convolution has taken over the rendered response. */
    struct LoadedProcessor
    {
        explicit LoadedProcessor (int blockSize)
        {
            installDefaultSlots (folders.irFolder());
            processor = std::make_unique<PluginAudioProcessor>();
            processor->prepareToPlay (48000.0, blockSize);

            // The first blocks ask the engine's worker to load both slots; JUCE then builds the
            // new convolution engine on its own thread and cross-fades to it. A second of audio
            // after the worker is done covers both.
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int pass = 0; pass < 2; ++pass)
            {
                processor->dspEngine->waitForIdle();

                for (int b = 0; b < 48000 / blockSize + 1; ++b)
                {
                    buffer.clear();
                    processor->processBlock (buffer, midi);
                    std::this_thread::yield();
                }
            }
        }

        TestFolders folders;
        std::unique_ptr<PluginAudioProcessor> processor;
    };

    void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);
    }

    /** Times one block per iteration: the buffer gets fresh noise outside the timing, then
        processBlock runs on it. */
    template <typename ProcessBlock>
    void timeBlocks (benchmark::State& state, juce::AudioBuffer<float>& buffer, ProcessBlock&& processBlock)
    {
        juce::Random random (1);
        IterationTimes times;

        for (auto _ : state)
        {
            state.PauseTiming();
            fillNoise (buffer, random);
            state.ResumeTiming();

            times.time (processBlock);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        times.report (state);
    }
}

//==============================================================================
// One render at 48000 Hz; the argument is the effect: 0 none, 1 "wowfx", 2 "magic". Target: median
// under 0.5 ms.
static void BM_RenderIR (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoadedProcessor loaded (512);
    auto& processor = *loaded.processor;

    if (state.range (0) == 1)
        setParameter (processor, "wowfx", 1.0f);
    else if (state.range (0) == 2)
        setParameter (processor, "magic", 1.0f);

    IterationTimes times;

    for (auto _ : state)
        times.time ([&] { processor.dspEngine->renderIR(); });

    times.report (state);
}
BENCHMARK (BM_RenderIR)->Arg (0)->Arg (1)->Arg (2)->Iterations (2000)->Unit (benchmark::kMicrosecond);

// Loading one slot from a stored 9600-sample 24-bit entry: archive opened, entry deciphered and
// decoded, the response rendered. Target: median under 2 ms.
static void BM_LoadIR (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoadedProcessor loaded (512);
    auto& engine = *loaded.processor->dspEngine;
    const juce::StringArray positions { "Z00_XC00_W00", "Z01_XL03_W01", "Z02_XR06_W02", "Z00_XL01_W00" };
    IterationTimes times;
    int i = 0;

    for (auto _ : state)
        times.time ([&] { engine.loadIR (18, 0, positions[i++ % positions.size()], "1"); });

    times.report (state);
}
BENCHMARK (BM_LoadIR)->Iterations (500)->Unit (benchmark::kMicrosecond);

//==============================================================================
// The processor's whole block at 48000 Hz, stereo, with the rendered 9644-sample response in the
// convolution, against JUCE's bare convolution of a response of the same size. Target: at most
// 10 % above the bare convolution.
static void BM_ProcessBlockWithEngine (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    LoadedProcessor loaded (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    timeBlocks (state, buffer, [&] { loaded.processor->processBlock (buffer, midi); });
}
BENCHMARK (BM_ProcessBlockWithEngine)->Arg (64)->Arg (256)->Arg (1024)->Iterations (6000)->Unit (benchmark::kMicrosecond);

static void BM_BareConvolution (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);

    juce::AudioBuffer<float> ir (2, DSPmain::irLength);
    ir.copyFrom (0, 0, decayingNoise (1, DSPmain::irLength), 0, 0, DSPmain::irLength);
    ir.copyFrom (1, 0, decayingNoise (2, DSPmain::irLength), 0, 0, DSPmain::irLength);

    // A response loaded before prepare is in place when prepare returns.
    juce::dsp::Convolution convolution;
    convolution.loadImpulseResponse (std::move (ir), 48000.0, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> buffer (2, blockSize);

    timeBlocks (state, buffer, [&]
    {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}
BENCHMARK (BM_BareConvolution)->Arg (64)->Arg (256)->Arg (1024)->Iterations (6000)->Unit (benchmark::kMicrosecond);

//==============================================================================
// Blocks at real-time pace, as a host plays them: the first argument is the block size, the second
// what the host automates on the audio thread before every block (0 nothing, 1 "pan1", which the
// engine renders for, 2 "linkcut1", which the engine ignores). The parameter change is part of the
// timed block, as it is of a VST3 host's. Goals: under automation a median at most 1.5 times the
// median without, and no block above a quarter of its budget (333 us at 64, 1333 us at 256).
static void BM_PacedBlocks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    const auto automated = state.range (1) == 1 ? "pan1" : (state.range (1) == 2 ? "linkcut1" : nullptr);
    LoadedProcessor loaded (blockSize);
    auto& processor = *loaded.processor;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    IterationTimes times;
    times.micros.reserve ((size_t) state.max_iterations);

    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
        std::chrono::duration<double> ((double) blockSize / 48000.0));
    auto next = std::chrono::steady_clock::now();
    int step = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fillNoise (buffer, random);
        next += period;
        std::this_thread::sleep_until (next);
        state.ResumeTiming();

        times.time ([&]
        {
            if (automated != nullptr)
                setParameter (processor, automated, state.range (1) == 1 ? (float) ((step % 101) - 50) : (float) (step % 2));

            ++step;

            processor.processBlock (buffer, midi);
        });

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    times.report (state);
}
BENCHMARK (BM_PacedBlocks)->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 64, 2 })->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PacedBlocks)->Args ({ 256, 0 })->Args ({ 256, 1 })->Args ({ 256, 2 })->Iterations (750)->Unit (benchmark::kMicrosecond);

// A host automating "pan1" on the audio thread before every block of 256 samples, as fast as the
// blocks go: the engine's worker renders the newest value and the blocks hand it over. Reported:
// median and worst block.
static void BM_ProcessBlockWithAutomation (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int blockSize = 256;
    LoadedProcessor loaded (blockSize);
    auto& processor = *loaded.processor;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int step = 0;

    timeBlocks (state, buffer, [&]
    {
        setParameter (processor, "pan1", (float) ((step++ % 101) - 50));
        processor.processBlock (buffer, midi);
    });
}
BENCHMARK (BM_ProcessBlockWithAutomation)->Iterations (3000)->Unit (benchmark::kMicrosecond);
