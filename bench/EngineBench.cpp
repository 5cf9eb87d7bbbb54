#include "EngineBenchRig.h"
#include "dsp/ConvolutionPartition.h"

#include <benchmark/benchmark.h>

#include <array>
#include <functional>

using namespace EngineBenchRig;

namespace
{
    /** Times one block per iteration: the buffer gets fresh noise outside the timing, then
        processBlock runs on it. */
    template <typename ProcessBlock>
    void timeBlocks (benchmark::State& state, juce::AudioBuffer<float>& buffer, ProcessBlock&& processBlock)
    {
        juce::Random random (1);
        IterationTimes times ((size_t) state.max_iterations);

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

    /** JUCE's bare convolution of a stereo response of the engine's length at 48000 Hz, uniform or
        with the partitioning the engine picks for the block size. A response loaded before prepare
        is in place when prepare returns. */
    std::unique_ptr<juce::dsp::Convolution> bareConvolution (int blockSize, bool enginePartition)
    {
        auto convolution = enginePartition ? std::make_unique<juce::dsp::Convolution> (convolutionPartitionFor (blockSize))
                                           : std::make_unique<juce::dsp::Convolution>();
        prepareWithResponse (*convolution, blockSize, 1);
        return convolution;
    }

    void convolve (juce::dsp::Convolution& convolution, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    /** JUCE's bare convolution with the engine's partitioning, given a new response of the
        engine's length as often as the engine hands one over under automation: once its
        cross-fade has run out. The responses for the given number of blocks are made beforehand,
        so a block only moves one in. */
    class ConstantlyFadingConvolution
    {
    public:
        ConstantlyFadingConvolution (int blockSizeToUse, int numBlocks)
            : blockSize (blockSizeToUse), convolution (bareConvolution (blockSizeToUse, true))
        {
            const auto numResponses = numBlocks * blockSize / crossFadeSamples + 2;

            for (int i = 0; i < numResponses; ++i)
                responses.push_back (decayingNoiseResponse (10 + 2 * i));
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            samplesSinceLoad += blockSize;

            if (samplesSinceLoad >= crossFadeSamples && next < responses.size())
            {
                samplesSinceLoad = 0;
                loadResponse (*convolution, std::move (responses[next++]));
            }

            convolve (*convolution, buffer);
        }

    private:
        static constexpr int crossFadeSamples = 2400;
        int blockSize;
        std::unique_ptr<juce::dsp::Convolution> convolution;
        std::vector<juce::AudioBuffer<float>> responses;
        size_t next = 0;
        int samplesSinceLoad = 0;
    };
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
// convolution, against JUCE's bare convolution of a response of the same size: uniform (second
// argument 0, what a plain convolution plug-in would run) or with the partitioning the engine picks
// (1). Compare mean_us, which counts the non-uniform tail's bursts. Goals against the bare uniform
// convolution: at most 0.7 times its cost at 64 samples, at most 1.1 times at 256 and above
// (BM_ProcessBlockOverBareConvolution measures the ratio directly).
static void BM_ProcessBlockWithEngine (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    LoadedProcessor loaded (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    timeBlocks (state, buffer, [&] { loaded.processor->processBlock (buffer, midi); });
}
BENCHMARK (BM_ProcessBlockWithEngine)->Arg (64)->Arg (128)->Arg (256)->Arg (1024)->Iterations (6000)->Unit (benchmark::kMicrosecond);

static void BM_BareConvolution (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    auto convolution = bareConvolution (blockSize, state.range (1) == 1);
    juce::AudioBuffer<float> buffer (2, blockSize);

    timeBlocks (state, buffer, [&] { convolve (*convolution, buffer); });
}
BENCHMARK (BM_BareConvolution)->ArgsProduct ({ { 64, 128, 256, 1024 }, { 0, 1 } })->Iterations (6000)->Unit (benchmark::kMicrosecond);

// The processor's block and the bare uniform convolution's, each on the same noise, in turn within
// every iteration, so that the load of the moment on a shared machine falls on both alike.
// Reported: the ratio of the mean block times (the goal's measure: at most 0.7 at 64 samples, 1.1
// at 256 and above) and of the median block times.
static void BM_ProcessBlockOverBareConvolution (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    LoadedProcessor loaded (blockSize);
    auto convolution = bareConvolution (blockSize, false);
    juce::AudioBuffer<float> input (2, blockSize), engineBuffer (2, blockSize), bareBuffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const auto iterations = (size_t) state.max_iterations;
    std::array<IterationTimes, 2> times { IterationTimes (iterations), IterationTimes (iterations) };
    auto& engineTimes = times[0];
    auto& bareTimes = times[1];
    int iteration = 0;

    for (auto _ : state)
    {
        fillNoise (input, random);
        engineBuffer.makeCopyOf (input, true);
        bareBuffer.makeCopyOf (input, true);

        timeInTurns (iteration++, times, [&] (size_t player)
        {
            if (player == 0)
                loaded.processor->processBlock (engineBuffer, midi);
            else
                convolve (*convolution, bareBuffer);
        });

        benchmark::DoNotOptimize (engineBuffer.getReadPointer (0));
        benchmark::DoNotOptimize (bareBuffer.getReadPointer (0));
    }

    state.counters["engine_mean_us"] = engineTimes.mean();
    state.counters["bare_mean_us"] = bareTimes.mean();
    state.counters["ratio_mean"] = engineTimes.mean() / bareTimes.mean();
    state.counters["ratio_median"] = median (engineTimes.micros) / median (bareTimes.micros);
}
BENCHMARK (BM_ProcessBlockOverBareConvolution)->Arg (64)->Arg (128)->Arg (256)->Arg (1024)->Iterations (12000)->Unit (benchmark::kMicrosecond);

//==============================================================================
// Blocks at real-time pace on a thread at real-time priority, as a host plays them: the first
// argument is the block size, the second what the host automates on the audio thread before every
// block (0 nothing, 1 "pan1", which the engine renders for, 2 "linkcut1", which the engine
// ignores). The parameter change is part of the timed block, as it is of a VST3 host's; the
// change_ counters time it alone. Goals: under automation a median at most 2.0 times the median
// without, and no block above a quarter of its budget (333 us at 64, 1333 us at 256):
// worst_per_quarter_budget stays below 1.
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
    IterationTimes times ((size_t) state.max_iterations), changeTimes ((size_t) state.max_iterations);
    const ScopedRealtimePriority realtime;
    BlockClock clock (blockSize, 48000.0);
    int step = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fillNoise (buffer, random);
        clock.waitForNextBlock();
        state.ResumeTiming();

        times.time ([&]
        {
            changeTimes.time ([&]
            {
                if (automated != nullptr)
                    setParameter (processor, automated, state.range (1) == 1 ? (float) ((step % 101) - 50) : (float) (step % 2));
            });

            ++step;

            processor.processBlock (buffer, midi);
        });

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    times.report (state);
    const auto quarterBudgetMicros = 0.25 * 1.0e6 * blockSize / 48000.0;
    state.counters["worst_per_quarter_budget"] = worst (times.micros) / quarterBudgetMicros;
    state.counters["change_median_us"] = median (changeTimes.micros);
    state.counters["change_worst_us"] = worst (changeTimes.micros);
    state.counters["realtime"] = realtime.granted() ? 1.0 : 0.0;
}
BENCHMARK (BM_PacedBlocks)->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 64, 2 })->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PacedBlocks)->Args ({ 256, 0 })->Args ({ 256, 1 })->Args ({ 256, 2 })->Iterations (750)->Unit (benchmark::kMicrosecond);

// The same goal measured so that a shared machine's moods fall on both sides alike: at real-time
// pace, every period plays one block each of a processor under "pan1" automation (as in
// BM_PacedBlocks/N/1), of one without, and of JUCE's bare convolution unfaded and constantly
// fading, in turns. Reported: the ratio of the automated processor's median block to the
// unautomated one's (the goal: at most 2.0), and the same ratio for JUCE's convolution alone, the
// floor that its cross-fade sets for any engine built on it.
static void BM_PacedBlocksBesideUnautomated (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    const auto blocks = (int) state.max_iterations;
    TestFolders folders;
    installCabinets (folders.irFolder());
    auto automated = loadedProcessor (blockSize);
    auto unautomated = loadedProcessor (blockSize);
    auto plainConvolution = bareConvolution (blockSize, true);
    ConstantlyFadingConvolution fadingConvolution (blockSize, blocks);
    auto& pan = *automated->valueTreeState.getParameter ("pan1");
    juce::AudioBuffer<float> input (2, blockSize);
    std::array<juce::AudioBuffer<float>, 4> buffers;
    std::array<IterationTimes, 4> times;

    for (size_t i = 0; i < buffers.size(); ++i)
    {
        buffers[i].setSize (2, blockSize);
        times[i] = IterationTimes ((size_t) blocks);
    }

    juce::MidiBuffer midi;
    juce::Random random (1);
    const ScopedRealtimePriority realtime;
    BlockClock clock (blockSize, 48000.0);
    int step = 0;

    const std::array<std::function<void (juce::AudioBuffer<float>&)>, 4> players {
        [&] (juce::AudioBuffer<float>& buffer)
        {
            setParameter (pan, (float) ((step % 101) - 50));
            automated->processBlock (buffer, midi);
        },
        [&] (juce::AudioBuffer<float>& buffer) { unautomated->processBlock (buffer, midi); },
        [&] (juce::AudioBuffer<float>& buffer) { fadingConvolution.process (buffer); },
        [&] (juce::AudioBuffer<float>& buffer) { convolve (*plainConvolution, buffer); }
    };

    for (auto _ : state)
    {
        fillNoise (input, random);

        for (auto& buffer : buffers)
            buffer.makeCopyOf (input, true);

        clock.waitForNextBlock();

        timeInTurns (step, times, [&] (size_t player) { players[player] (buffers[player]); });
        ++step;
        benchmark::DoNotOptimize (buffers[0].getReadPointer (0));
    }

    state.counters["automated_median_us"] = median (times[0].micros);
    state.counters["unautomated_median_us"] = median (times[1].micros);
    state.counters["ratio_median"] = median (times[0].micros) / median (times[1].micros);
    state.counters["juce_fading_ratio_median"] = median (times[2].micros) / median (times[3].micros);
    state.counters["realtime"] = realtime.granted() ? 1.0 : 0.0;
}
BENCHMARK (BM_PacedBlocksBesideUnautomated)->Arg (64)->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PacedBlocksBesideUnautomated)->Arg (256)->Iterations (750)->Unit (benchmark::kMicrosecond);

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
