#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

// The output volume, the levels and the state block are touched by a host thread while the audio
// thread plays: under ThreadSanitizer any unsynchronised access fails this test.
TEST (ProcessorThreads, VolumeAutomationAndStateSavesRunBesideTheAudioThread)
{
    TestFolders folders;
    PluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    std::atomic<bool> playing { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        while (playing.load())
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 128);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    });

    std::thread host ([&]
    {
        auto* volume = processor.valueTreeState.getParameter ("volume");
        juce::MemoryBlock state;

        for (int i = 0; i < 300; ++i)
        {
            volume->setValueNotifyingHost ((float) (i % 11) / 10.0f);

            if (i % 25 == 0)
                processor.getStateInformation (state);
        }
    });

    // The editor's timer reads the levels meanwhile.
    for (int i = 0; i < 300; ++i)
    {
        juce::ignoreUnused (processor.outputLevelLeftDb.load(), processor.outputLevelRightDb.load(),
                            processor.inputPeak.load(), processor.playbackPrepared.exchange (false));
        std::this_thread::yield();
    }

    host.join();
    playing = false;
    audio.join();

    // The last volume set wins once the audio thread has run again: a steady input gives a steady
    // output whose ratio to the output at volume 50 is the gain of that volume.
    auto steadyOutput = [&processor]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        for (int pass = 0; pass < 2; ++pass)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 128);

            processor.processBlock (buffer, midi);
        }

        return buffer.getSample (0, 127);
    };

    const auto lastGain = juce::Decibels::decibelsToGain (processor.volumeToDecibels());
    const auto atLastVolume = steadyOutput();

    auto* volume = processor.valueTreeState.getParameter ("volume");
    volume->setValueNotifyingHost (volume->convertTo0to1 (50.0f));
    const auto atVolume50 = steadyOutput();

    ASSERT_NE (atVolume50, 0.0f);
    EXPECT_NEAR (atLastVolume / atVolume50, lastGain, 1.0e-4f);
}
