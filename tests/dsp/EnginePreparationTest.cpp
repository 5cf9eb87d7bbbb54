#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    /** The output for a fixed stretch of audio, played in blocks of the given size: an impulse at
        the start of each channel, or noise. */
    juce::AudioBuffer<float> play (PluginAudioProcessor& processor, int channels, int blockSize, int length, bool noise)
    {
        juce::AudioBuffer<float> output (channels, length);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (19);

        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, count);
            view.clear();

            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < count; ++i)
                    if (noise || start + i == 0)
                        view.setSample (channel, i, noise ? random.nextFloat() - 0.5f : 1.0f);

            processor.processBlock (view, midi);

            for (int channel = 0; channel < channels; ++channel)
                output.copyFrom (channel, start, view, channel, 0, count);
        }

        return output;
    }

    float relativeError (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        float worst = 0.0f, peak = 0.0f;

        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        {
            worst = juce::jmax (worst, maxDifference (actual, channel, expected, channel, expected.getNumSamples()));
            peak = juce::jmax (peak, expected.getMagnitude (channel, 0, expected.getNumSamples()));
        }

        return peak > 0.0f ? worst / peak : worst;
    }

    constexpr int period = 32768;

    /** Plays an impulse every period until the response matches the expected one, or the bound is
        reached; returns the relative error of the last period. JUCE's convolution builds a new
        response on its own thread and cross-fades to it, so the first periods may still carry an
        earlier one. */
    float errorOnceSettled (PluginAudioProcessor& processor, const juce::AudioBuffer<float>& expected, int channels, int blockSize)
    {
        auto error = 1.0e9f;

        for (int p = 0; p < 400 && error > 1.0e-4f; ++p)
            error = relativeError (play (processor, channels, blockSize, period, false), expected);

        return error;
    }

    /** Prepares a processor as a host does for the settings. */
    void prepare (PluginAudioProcessor& processor, double sampleRate, int channels, int blockSize)
    {
        processor.setPlayConfigDetails (channels, channels, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
}

// A processor prepared again, at another rate, block size or channel count, plays what a fresh
// processor prepared that way plays: the slot, tone and effect filters and the response all follow
// the new settings, whether or not a parameter moves afterwards. Played in real time, what it plays
// once JUCE's cross-fades are over; rendered offline, all of it from the first block on.
TEST (EnginePreparation, APreparedProcessorPlaysAsAFreshOne)
{
    for (const auto offline : { false, true })
    {
        Rig rig;
        auto& travelled = *rig.processor;
        travelled.setNonRealtime (offline);

        for (const auto& [id, value] : { std::pair<const char*, float> { "bass", 80.0f }, { "treble", 25.0f }, { "freq", 70.0f },
                                         { "gain", 85.0f }, { "lowcut1", 30.0f }, { "highcut2", 60.0f }, { "wowfx", 1.0f } })
            rig.set (id, value);

        struct Step { double sampleRate; int channels, blockSize; };

        for (const auto& step : { Step { 48000.0, 2, 512 }, Step { 96000.0, 2, 512 }, Step { 44100.0, 2, 256 },
                                  Step { 44100.0, 1, 256 }, Step { 48000.0, 2, 64 } })
        {
            const auto name = juce::String (offline ? "offline, " : "real time, ") + juce::String (step.sampleRate) + " Hz, "
                            + juce::String (step.channels) + " channels, blocks of " + juce::String (step.blockSize);

            // The reference renders offline, so that it plays its response from the first block on.
            PluginAudioProcessor fresh;
            copyAllParameters (travelled, fresh);
            fresh.setNonRealtime (true);

            for (auto* processor : { &travelled, &fresh })
                prepare (*processor, step.sampleRate, step.channels, step.blockSize);

            if (offline)
            {
                const auto expected = play (fresh, step.channels, step.blockSize, period, true);
                ASSERT_GT (expected.getMagnitude (0, 0, period), 1.0e-2f) << name;
                EXPECT_LE (relativeError (play (travelled, step.channels, step.blockSize, period, true), expected), 1.0e-4f) << name;
            }
            else
            {
                const auto expected = play (fresh, step.channels, step.blockSize, period, false);
                ASSERT_GT (expected.getMagnitude (0, 0, period), 1.0e-3f) << name;
                settle (travelled, step.channels, step.blockSize);
                EXPECT_LE (errorOnceSettled (travelled, expected, step.channels, step.blockSize), 1.0e-4f) << name;
            }
        }
    }
}
