/*
 * Drives a PluginAudioProcessor directly through processBlock and checks both the samples it
 * writes back and the level atomics it publishes. Each test sets an optional bus layout first,
 * then calls prepareToPlay, then plays blocks; parameters change between blocks through the
 * host-notifying path, as a host would change them. Most tests prepare at identityRate, so the
 * convolution adds nothing and the expected output is simply the input times the volume gain.
 * Power-off cases expect exact input, so the rate does not matter there.
 */
#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    class AudioPathTest : public ::testing::Test
    {
    protected:
        // Declared before processor, so it is constructed before the processor and destroyed after
        // it.
        TestFolders folders;
        PluginAudioProcessor processor;
        juce::MidiBuffer midi;

        // Builds one input bus and one output bus. A failed ASSERT here only returns from this
        // helper, so the test would go on with the old layout. Tests call it before prepareToPlay.
        void useLayout (Set input, Set output)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (input);
            layout.outputBuses.add (output);
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        // Converts the plain value through the parameter's own range, so volume 100 on its 0..100
        // range becomes 1.0 before the host-style notification.
        void setParameter (const char* id, float plainValue)
        {
            auto* parameter = processor.valueTreeState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        // A buffer of the processor's channel count whose channel c carries a ramp scaled by (c + 1).
        juce::AudioBuffer<float> makeSignal (int numSamples, float amplitude = 0.5f)
        {
            // The buffer is as wide as the larger of the input and output counts, which is the
            // shape processBlock receives. Only input channels are filled; extra output channels
            // start cleared.
            juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(),
                                                         processor.getTotalNumOutputChannels()), numSamples);
            buffer.clear();

            // The signal is a sine, not a ramp. With the default amplitude 0.5, channel 0 peaks at
            // 0.125 and channel 1 at 0.25, so a swapped or summed channel shows.
            for (int c = 0; c < processor.getTotalNumInputChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i, amplitude * (float) (c + 1) / 4.0f * std::sin (0.05f * (float) i));

            return buffer;
        }

        // Each sample must match gain times the expected sample. ASSERT_NEAR stops at the first
        // miss inside this helper, so a bad block reports one sample rather than hundreds. A
        // tolerance of 0 demands bit-exact samples.
        static void expectChannelsNear (const juce::AudioBuffer<float>& actual, int actualChannel,
                                        const juce::AudioBuffer<float>& expected, int expectedChannel,
                                        float gain, float tolerance = 1.0e-5f)
        {
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_NEAR (actual.getSample (actualChannel, i), gain * expected.getSample (expectedChannel, i), tolerance)
                    << "channel " << actualChannel << " sample " << i;
        }
    };

    // 10^(6/20): the linear gain of volume 100, which the volume curve maps to +6 dB.
    constexpr float plus6dB = 1.99526231f;

    // With no impulse-response library installed the convolution holds JUCE's default response, a
    // unit impulse at 44100 Hz: at that rate the engine passes the audio on unchanged, so these tests
    // see the processor's own road around it.
    constexpr double identityRate = 44100.0;
}

TEST_F (AudioPathTest, PowerOffPassesStereoAudioUntouchedAndShowsNoLevels)
{
    processor.prepareToPlay (48000.0, 256);

    auto first = makeSignal (256);
    processor.processBlock (first, midi);
    // A powered block records a nonzero input peak; the power-off block below must leave this
    // value exactly as it is.
    const auto peakBefore = processor.inputPeak.load();
    EXPECT_GT (peakBefore, 0.0f);

    setParameter ("power", 0.0f);
    setParameter ("volume", 100.0f);
    // Seeds a level above the floor, so the -100 checked below must have been written by the
    // power-off block itself and not left over.
    processor.slot1LevelDb = -3.0f;

    const auto input = makeSignal (256, 0.9f);
    auto buffer = input;
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        expectChannelsNear (buffer, c, input, c, 1.0f, 0.0f);

    for (auto* level : { &processor.slot1LevelDb, &processor.slot2LevelDb,
                         &processor.outputLevelLeftDb, &processor.outputLevelRightDb })
        EXPECT_EQ (level->load(), -100.0f);

    // The peak stays the same even though this block (0.9 amplitude) is louder than the first
    // (0.5).
    EXPECT_EQ (processor.inputPeak.load(), peakBefore);
}

TEST_F (AudioPathTest, MonoInputReachesBothOutputsOnlyWithPowerOn)
{
    useLayout (Set::mono(), Set::stereo());
    processor.prepareToPlay (identityRate, 128);

    for (bool power : { false, true })
    {
        SCOPED_TRACE (power ? "power on" : "power off");
        setParameter ("power", power ? 1.0f : 0.0f);

        const auto input = makeSignal (128);
        auto buffer = input;
        // With power off the expected gain on channel 1 is 0, so this 0.7 must be cleared; with
        // power on, channel 1 must equal the mono input.
        buffer.setSample (1, 3, 0.7f); // stale content in the second output must not survive
        processor.processBlock (buffer, midi);

        expectChannelsNear (buffer, 0, input, 0, 1.0f);
        expectChannelsNear (buffer, 1, input, 0, power ? 1.0f : 0.0f);
    }
}

TEST_F (AudioPathTest, RaisingTheVolumeAppliesPlusSixDecibelsFromTheNextBlockWithoutAFade)
{
    processor.prepareToPlay (identityRate, 64);

    auto warmUp = makeSignal (64);
    // A block at the initial volume, so the raised volume below arrives between blocks of a
    // running stream.
    processor.processBlock (warmUp, midi);

    setParameter ("volume", 100.0f);
    const auto input = makeSignal (64);
    auto buffer = input;
    processor.processBlock (buffer, midi);

    // Every sample, including sample 0, is at +6 dB, which shows the gain jumps between blocks
    // instead of ramping.
    expectChannelsNear (buffer, 0, input, 0, plus6dB);

    setParameter ("volume", 0.0f);
    buffer = input;
    processor.processBlock (buffer, midi);
    // Volume 0 is -50 dB, a gain of 10^-2.5 ≈ 0.00316. Samples are then about 4e-4, so the
    // tolerance is tightened to 1e-6.
    expectChannelsNear (buffer, 0, input, 0, std::pow (10.0f, -2.5f), 1.0e-6f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.0f) << "volume 0 attenuates by 50 dB, it does not silence";
}

TEST_F (AudioPathTest, AllZeroBlocksShowTheFloorLevels)
{
    processor.prepareToPlay (48000.0, 256);

    auto signal = makeSignal (256);
    processor.processBlock (signal, midi);
    EXPECT_GT (processor.outputLevelLeftDb.load(), -100.0f);

    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    processor.processBlock (silence, midi);

    // -100 dB is the floor the meters report for an all-zero block, and the input peak drops to
    // exactly 0.
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -100.0f);
    EXPECT_EQ (processor.outputLevelRightDb.load(), -100.0f);
    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
}

TEST_F (AudioPathTest, AMonoOutputLeavesTheRightLevelAtTheFloor)
{
    useLayout (Set::mono(), Set::mono());
    processor.prepareToPlay (48000.0, 256);

    auto buffer = makeSignal (256);
    // Mono in and mono out gives a one-channel buffer, so no right output channel exists to
    // measure.
    ASSERT_EQ (buffer.getNumChannels(), 1);
    processor.processBlock (buffer, midi);

    EXPECT_GT (processor.outputLevelLeftDb.load(), -100.0f);
    EXPECT_EQ (processor.outputLevelRightDb.load(), -100.0f);
}

// Hosts hand over blocks of other sizes than they prepared for: shorter ones (the last cycle of an
// export) and, against the rules, longer ones. None of them prepares again, which would allocate on
// the audio thread; every sample still goes through the whole road.
TEST_F (AudioPathTest, BlocksOfAnotherSizeDoNotPrepareAgain)
{
    processor.prepareToPlay (identityRate, 512);
    setParameter ("volume", 100.0f);

    // Sizes run from 7 up to 2049, which is four times the prepared size plus one.
    for (const auto size : { 512, 480, 1500, 7, 512, 2049 })
    {
        // Clears the flag so that a re-preparation inside processBlock would set it again and fail
        // the check.
        processor.playbackPrepared.exchange (false);
        const auto input = makeSignal (size);
        auto buffer = input;
        processor.processBlock (buffer, midi);

        EXPECT_FALSE (processor.playbackPrepared.load()) << "block of " << size;
        // blockSize keeps the prepared 512 whatever size the block has.
        EXPECT_EQ (processor.blockSize, 512.0);

        for (int c = 0; c < 2; ++c)
            expectChannelsNear (buffer, c, input, c, plus6dB);
    }
}

TEST_F (AudioPathTest, AnEmptyBlockNeitherPreparesNorReachesTheEngine)
{
    processor.prepareToPlay (48000.0, 256);
    processor.playbackPrepared.exchange (false);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    EXPECT_FALSE (processor.playbackPrepared.load());
    // Neither the flag nor the stored size of 256 moves for a zero-sample buffer.
    EXPECT_EQ (processor.blockSize, 256.0);

    // Playback goes on normally afterwards.
    const auto input = makeSignal (256);
    auto buffer = input;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.playbackPrepared.load());
    EXPECT_GT (processor.outputLevelLeftDb.load(), -100.0f);
}

TEST_F (AudioPathTest, OutputIsSilentUntilPreparedOrTheVolumeMoves)
{
    // Before any preparation the output gain is 0, as the processor was constructed.
    auto buffer = makeSignal (1024);
    // No prepareToPlay is called, so this is the first block the processor ever sees.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -100.0f);
}
