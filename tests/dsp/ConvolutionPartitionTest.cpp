#include "dsp/ConvolutionPartition.h"
#include "dsp/DSPmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Whatever partitioning the engine picks for a block size, the convolution must sound exactly like
// the uniform one, with no latency, whether the host plays full blocks or shorter ones.
namespace
{
    constexpr double sampleRate = 48000.0;

    // Five lengths of the response and a bit: no block size divides it, so every run ends on a
    // short block.
    constexpr int inputLength = 48000 + 37;

    /** A response of the engine's length shaped like a cabinet's, a different one per channel: noise
        of peak 0.5 that falls off within a few milliseconds, over a floor of noise 34 dB down that
        runs to the end, so that every partition carries enough to show when it is missing or
        misplaced. (The rounding differences between partitionings grow with the output's level: a
        response that stays loud for thousands of samples, unlike a cabinet's, takes them to the
        limit.) */
    const juce::AudioBuffer<float>& response()
    {
        static const auto stereo = []
        {
            juce::Random random (11);
            juce::AudioBuffer<float> buffer (2, DSPmain::irLength);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < DSPmain::irLength; ++i)
                    buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * (0.49f * std::exp (-(float) i / 240.0f) + 0.01f));

            return buffer;
        }();

        return stereo;
    }

    /** Stereo noise of peak 1. */
    const juce::AudioBuffer<float>& input()
    {
        static const auto noise = []
        {
            juce::Random random (12);
            juce::AudioBuffer<float> buffer (2, inputLength);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < inputLength; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            return buffer;
        }();

        return noise;
    }

    /** Loads the response before prepare, so that it is in place when prepare returns. */
    void prepare (juce::dsp::Convolution& convolution, int maximumBlockSize)
    {
        juce::AudioBuffer<float> copy (response());
        convolution.loadImpulseResponse (std::move (copy), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        convolution.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, 2 });
    }

    /** The whole input through the convolution in blocks of the lengths nextLength gives (clipped
        to what is left). */
    juce::AudioBuffer<float> convolve (juce::dsp::Convolution& convolution, const std::function<int()>& nextLength)
    {
        juce::AudioBuffer<float> output (input());
        juce::dsp::AudioBlock<float> whole (output);

        for (int start = 0; start < inputLength;)
        {
            const auto length = juce::jmin (nextLength(), inputLength - start);
            auto block = whole.getSubBlock ((size_t) start, (size_t) length);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
            start += length;
        }

        return output;
    }

    /** The uniform convolution's output, the same up to rounding whatever block size it runs at:
        computed once, at the largest block size, which is the quickest. */
    const juce::AudioBuffer<float>& uniformOutput()
    {
        static const auto output = []
        {
            constexpr int blockSize = 4096;
            juce::dsp::Convolution uniform;
            prepare (uniform, blockSize);
            return convolve (uniform, [] { return blockSize; });
        }();

        return output;
    }

    struct Difference
    {
        float largest = 0.0f;
        int channel = 0, sample = 0;
    };

    Difference largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        Difference difference;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < inputLength; ++i)
                if (const auto d = std::abs (a.getSample (channel, i) - b.getSample (channel, i)); d > difference.largest)
                    difference = { d, channel, i };

        return difference;
    }
}

class ConvolutionPartitionTest : public ::testing::TestWithParam<int> {};

TEST_P (ConvolutionPartitionTest, SoundsLikeTheUniformConvolutionWithoutLatency)
{
    const auto blockSize = GetParam();
    const auto& expected = uniformOutput();

    // Guards against two silent convolutions agreeing: the response must be in place from the
    // first sample on.
    ASSERT_GT (expected.getRMSLevel (0, 0, 4800), 1.0f);
    ASSERT_GT (expected.getRMSLevel (1, 0, 4800), 1.0f);

    juce::Random random ((juce::int64) blockSize);
    const std::pair<const char*, std::function<int()>> blockings[] = {
        { "full blocks", [blockSize] { return blockSize; } },
        { "random blocks up to the prepared size", [&random, blockSize] { return 1 + random.nextInt (blockSize); } }
    };

    for (const auto& [name, nextLength] : blockings)
    {
        juce::dsp::Convolution partitioned (convolutionPartitionFor (blockSize));
        prepare (partitioned, blockSize);
        EXPECT_EQ (partitioned.getLatency(), 0) << name;

        const auto difference = largestDifference (convolve (partitioned, nextLength), expected);
        EXPECT_LE (difference.largest, 1.0e-5f) << name << ": head " << convolutionPartitionFor (blockSize).headSizeInSamples
                                                << ", channel " << difference.channel << ", sample " << difference.sample;
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ConvolutionPartitionTest,
                          ::testing::Values (16, 32, 64, 100, 128, 256, 441, 480, 512, 1024, 2048, 4096));
