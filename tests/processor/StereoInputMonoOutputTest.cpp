#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    using Set = juce::AudioChannelSet;

    constexpr int blockSize = 512;
    constexpr int length = 16384;

    juce::AudioBuffer<float> noise (int seed)
    {
        juce::AudioBuffer<float> buffer (1, length);
        juce::Random random (seed);
        fillWithNoise (buffer, random, 0.5f);
        return buffer;
    }

    /** What a fresh processor with this input and a mono output plays, rendered offline, for the
        source (one channel per input channel). */
    juce::AudioBuffer<float> playIntoMono (const juce::AudioBuffer<float>& source, bool power)
    {
        const auto input = source.getNumChannels() == 2 ? Set::stereo() : Set::mono();

        PluginAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (Set::mono());
        EXPECT_TRUE (processor.setBusesLayout (layout));

        setParameter (processor, "power", power ? 1.0f : 0.0f);
        processor.setNonRealtime (true);
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> result (1, length);
        juce::AudioBuffer<float> block (source.getNumChannels(), blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            for (int channel = 0; channel < source.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, source, channel, start, blockSize);

            processor.processBlock (block, midi);
            result.copyFrom (0, start, block, 0, 0, blockSize);
        }

        return result;
    }

    float levelDb (const juce::AudioBuffer<float>& buffer)
    {
        return juce::Decibels::gainToDecibels (buffer.getRMSLevel (0, 0, buffer.getNumSamples()), -200.0f);
    }
}

// The host takes only the first channel of a mono output: a stereo input there is heard as the
// average of its two channels, with processing on and off, so that a source on the right alone is
// not lost and a centred one (the same signal on both inputs) keeps the level a mono input gives it.
TEST (StereoInputMonoOutput, BothInputChannelsAreHeardAsTheirAverage)
{
    Rig rig;
    const auto a = noise (11), b = noise (12);
    juce::AudioBuffer<float> silence (1, length);
    silence.clear();

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>& left;
        const juce::AudioBuffer<float>& right;
    };

    const Case cases[] = {
        { "left alone", a, silence },
        { "right alone", silence, a },
        { "centred", a, a },
        { "both, different", a, b },
    };

    for (const auto power : { true, false })
    {
        std::map<juce::String, float> levels;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (power ? ", power on" : ", power off"));

            juce::AudioBuffer<float> stereo (2, length), average (1, length);
            stereo.copyFrom (0, 0, c.left, 0, 0, length);
            stereo.copyFrom (1, 0, c.right, 0, 0, length);
            average.copyFrom (0, 0, c.left.getReadPointer (0), length, 0.5f);
            average.addFrom (0, 0, c.right, 0, 0, length, 0.5f);

            const auto played = playIntoMono (stereo, power);
            const auto expected = playIntoMono (average, power);
            const auto peak = expected.getMagnitude (0, 0, length);

            levels[c.name] = levelDb (played);
            EXPECT_GT (levels[c.name], -40.0f) << "heard";
            EXPECT_LE (maxDifference (played, 0, expected, 0, length), 1.0e-5f * peak);
        }

        EXPECT_NEAR (levels["right alone"], levels["left alone"], 0.5f) << (power ? "power on" : "power off");

        // The level a mono input gives the same source, as a centred source had it before.
        EXPECT_NEAR (levels["centred"], levelDb (playIntoMono (a, power)), 0.05f) << (power ? "power on" : "power off");
    }
}
