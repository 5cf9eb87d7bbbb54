#include "EngineBenchRig.h"
#include "dsp/ConvolutionPartition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// JUCE's bare convolution of the engine's stereo response at 48000 Hz, as the engine prepares it,
// over 20 s of stereo noise played in blocks of one size. The time reported is the real time per
// 20 s of audio; the counters give the median, 99th percentile and worst single block, because a
// non-uniform partitioning does its tail's work in bursts, once every head-sized stretch of audio.
// On a shared machine, compare partitionings with --benchmark_enable_random_interleaving=true and
// several repetitions, so that the load of the moment falls on all of them alike.
namespace
{
    constexpr int audioLength = 20 * 48000;

    const juce::AudioBuffer<float>& twentySecondsOfNoise()
    {
        static const auto noise = []
        {
            juce::Random random (3);
            juce::AudioBuffer<float> audio (2, audioLength);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < audioLength; ++i)
                    audio.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            return audio;
        }();

        return noise;
    }

    /** Each iteration convolves the whole 20 s, block by block, into a block-sized output. */
    void timeTwentySeconds (benchmark::State& state, juce::dsp::Convolution& convolution, int blockSize)
    {
        const auto& noise = twentySecondsOfNoise();
        const juce::dsp::AudioBlock<const float> input (noise);
        juce::AudioBuffer<float> outputBuffer (2, blockSize);
        juce::dsp::AudioBlock<float> output (outputBuffer);

        // 20 s is not a whole number of the largest blocks: the last one is shorter.
        const auto numBlocks = (size_t) ((audioLength + blockSize - 1) / blockSize);
        std::vector<double> blockMicros (numBlocks);
        std::vector<double> allBlockMicros;

        for (auto _ : state)
        {
            for (size_t b = 0; b < numBlocks; ++b)
            {
                const auto startSample = b * (size_t) blockSize;
                const auto length = std::min ((size_t) blockSize, (size_t) audioLength - startSample);
                auto outputBlock = output.getSubBlock (0, length);

                const auto start = std::chrono::steady_clock::now();
                convolution.process (juce::dsp::ProcessContextNonReplacing<float> (input.getSubBlock (startSample, length), outputBlock));
                blockMicros[b] = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
                benchmark::DoNotOptimize (outputBuffer.getReadPointer (0));
            }

            allBlockMicros.insert (allBlockMicros.end(), blockMicros.begin(), blockMicros.end());
        }

        state.counters["block_median_us"] = EngineBenchRig::median (allBlockMicros);
        state.counters["block_p99_us"] = EngineBenchRig::ninetyNinthPercentile (allBlockMicros);
        state.counters["block_worst_us"] = EngineBenchRig::worst (allBlockMicros);
    }
}

//==============================================================================
// Arguments: the block size, and the head size of the non-uniform partitioning (0: uniform, the
// default-constructed convolution).
static void BM_ConvolutionPartition (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    const auto headSize = (int) state.range (1);

    auto convolution = headSize == 0 ? std::make_unique<juce::dsp::Convolution>()
                                     : std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { headSize });
    EngineBenchRig::prepareWithResponse (*convolution, blockSize, 7);

    timeTwentySeconds (state, *convolution, blockSize);
}

// Heads below the block size would run the tail in several small steps per block; JUCE rounds a
// head up to a power of two of at least 64.
static void partitionArguments (benchmark::internal::Benchmark* benchmark)
{
    for (int blockSize : { 16, 32, 64, 128, 256, 512, 1024, 2048 })
    {
        benchmark->Args ({ blockSize, 0 });

        for (int headSize : { 128, 256, 512, 1024, 2048, 4096 })
            if (headSize >= blockSize)
                benchmark->Args ({ blockSize, headSize });
    }
}
BENCHMARK (BM_ConvolutionPartition)->Apply (partitionArguments)->UseRealTime()->Unit (benchmark::kMillisecond);

// The partitioning the engine picks for each block size.
static void BM_ConvolutionChosenPartition (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);

    juce::dsp::Convolution convolution (convolutionPartitionFor (blockSize));
    EngineBenchRig::prepareWithResponse (convolution, blockSize, 7);

    timeTwentySeconds (state, convolution, blockSize);
}
BENCHMARK (BM_ConvolutionChosenPartition)->Arg (16)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512)->Arg (1024)->Arg (2048)
    ->UseRealTime()->Unit (benchmark::kMillisecond);
