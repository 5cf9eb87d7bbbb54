#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    using Set = juce::AudioChannelSet;
    using Settings = std::vector<std::pair<juce::String, float>>;

    constexpr int blockSize = 512;
    constexpr int length = 16384;

    /** What a fresh processor with these buses and settings plays, rendered offline, for the same
        noise in every input channel. */
    juce::AudioBuffer<float> playNoise (Set input, Set output, const Settings& settings)
    {
        PluginAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        EXPECT_TRUE (processor.setBusesLayout (layout));

        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);

        processor.setNonRealtime (true);
        processor.prepareToPlay (48000.0, blockSize);

        const auto channels = juce::jmax (input.size(), output.size());
        juce::AudioBuffer<float> result (channels, length);
        juce::MidiBuffer midi;
        juce::Random random (11);

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (channels, blockSize);
            juce::AudioBuffer<float> noise (1, blockSize);
            fillWithNoise (noise, random, 0.5f);

            for (int channel = 0; channel < channels; ++channel)
                block.copyFrom (channel, 0, noise, 0, 0, blockSize);

            processor.processBlock (block, midi);

            for (int channel = 0; channel < channels; ++channel)
                result.copyFrom (channel, start, block, channel, 0, blockSize);
        }

        return result;
    }

    float levelDb (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()), -200.0f);
    }
}

// A mono output hears every slot at its centred level, whatever its pan: the render would
// otherwise pan it into two channels of which the host takes only the first. Neither stereo effect
// acts there either, also when the input is stereo.
TEST (MonoOutput, EverySlotIsHeardCentredWhateverItsPan)
{
    Rig rig;

    const Settings variants[] = {
        { { "pan1", -50.0f }, { "pan2", -50.0f } },
        { { "pan1", 50.0f }, { "pan2", 50.0f } },
        { { "pan1", -50.0f }, { "pan2", 50.0f } },
        { { "pan1", 50.0f }, { "pan2", -20.0f }, { "wowfx", 1.0f } },
        { { "pan1", -30.0f }, { "magic", 1.0f } },
    };

    for (const auto& input : { Set::mono(), Set::stereo() })
    {
        const auto centred = playNoise (input, Set::mono(), {});
        const auto centredDb = levelDb (centred, 0);
        ASSERT_GT (centredDb, -40.0f) << input.getDescription();

        for (const auto& variant : variants)
        {
            const auto played = playNoise (input, Set::mono(), variant);
            auto name = input.getDescription() + " in";

            for (const auto& [id, value] : variant)
                name << ", " << id << " " << value;

            EXPECT_NEAR (levelDb (played, 0), centredDb, 1.0f) << name;
            EXPECT_LE (maxDifference (played, 0, centred, 0, length), 1.0e-6f) << name;
        }
    }
}

TEST (MonoOutput, AStereoOutputStillPans)
{
    Rig rig;
    const auto centred = playNoise (Set::stereo(), Set::stereo(), {});
    const auto left = playNoise (Set::stereo(), Set::stereo(), { { "pan1", -50.0f }, { "pan2", -50.0f } });
    const auto right = playNoise (Set::stereo(), Set::stereo(), { { "pan1", 50.0f }, { "pan2", 50.0f } });

    // Fully to one side, a slot is twice as loud there and silent on the other.
    EXPECT_NEAR (levelDb (left, 0), levelDb (centred, 0) + 6.02f, 0.05f);
    EXPECT_LT (levelDb (left, 1), -120.0f);
    EXPECT_NEAR (levelDb (right, 1), levelDb (centred, 1) + 6.02f, 0.05f);
    EXPECT_LT (levelDb (right, 0), -120.0f);
}

// An instance that was never prepared (a standalone program without an audio device, a host that has
// not activated the plug-in yet) exports what the default stereo output plays, pan included; after
// a mono preparation the export is centred, as a mono output hears it.
TEST (MonoOutput, TheExportBeforeAnyPreparationIsTheStereoOutputsOne)
{
    Rig rig;
    const auto exportOf = [] (PluginAudioProcessor& processor)
    {
        juce::AudioBuffer<float> exported;
        EXPECT_EQ (processor.dspEngine->copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);
        return exported;
    };

    // A fresh instance with the rig's settings, exporting after a preparation for the buses.
    const auto exportAfterPreparation = [&] (Set buses)
    {
        PluginAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (buses);
        layout.outputBuses.add (buses);
        EXPECT_TRUE (processor.setBusesLayout (layout));

        copyAllParameters (*rig.processor, processor);
        processor.prepareToPlay (48000.0, blockSize);
        return exportOf (processor);
    };

    const auto centred = exportOf (*rig.processor);

    rig.set ("pan1", -50.0f);
    rig.set ("pan2", 50.0f);
    const auto unprepared = exportOf (*rig.processor);
    ASSERT_EQ (unprepared.getNumSamples(), DSPmain::irLength);

    const auto stereo = exportAfterPreparation (Set::stereo());
    EXPECT_LT (maxDifference (unprepared, 0, stereo, 0, DSPmain::irLength), 1.0e-6f);
    EXPECT_GT (maxDifference (unprepared, 0, centred, 0, DSPmain::irLength), 0.01f) << "the pans are heard";

    const auto mono = exportAfterPreparation (Set::mono());
    EXPECT_LT (maxDifference (mono, 0, centred, 0, DSPmain::irLength), 1.0e-6f);
}
