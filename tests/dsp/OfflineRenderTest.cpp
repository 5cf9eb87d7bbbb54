#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int otherCabinet = 5;

    /** A host's automation: the change it makes at each step, one step every period. */
    struct Automation
    {
        const char* name;
        double periodSeconds;
        std::function<void (PluginAudioProcessor&, int step)> apply;
    };

    /** An export as a host runs it: a fresh instance rendering offline, the automation applied
        before the block in which it falls. */
    juce::AudioBuffer<float> renderOffline (const Automation& automation, int blockSize, double seconds)
    {
        PluginAudioProcessor processor;
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto length = (int) (seconds * sampleRate);
        const auto period = automation.periodSeconds * sampleRate;
        juce::AudioBuffer<float> output (2, length);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (5);
        int nextStep = 0;

        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);

            while (nextStep * period <= (double) start)
                automation.apply (processor, nextStep++);

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, count);
            fillWithNoise (view, random, 0.5f);

            processor.processBlock (view, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, view, channel, 0, count);
        }

        return output;
    }
}

// Exports of an automated session sound the same every time: each new response starts at a block
// that follows from the audio and the automation alone, never from how fast the engine's worker or
// JUCE's loader thread happened to be.
TEST (OfflineRendering, AutomatedExportsAreIdentical)
{
    Rig rig ([] (const juce::File& folder)
    {
        writeDefaultSlotArchives (folder);
        writeKnownArchive (folder, otherCabinet, { knownMicrophone (otherCabinet, 0), knownMicrophone (otherCabinet, 8) });
    });

    const Automation automations[] = {
        { "bass every 100 ms", 0.1, [] (PluginAudioProcessor& p, int step) { setByHost (p, "bass", (float) ((step * 37) % 101)); } },
        { "cabinet every second", 1.0, [] (PluginAudioProcessor& p, int step)
                                       {
                                           setByHost (p, "cabinets1", (float) (step % 2 == 0 ? defaultCabinet1 : otherCabinet));
                                       } },
    };

    for (const auto blockSize : { 64, 512 })
    {
        for (const auto& automation : automations)
        {
            const auto seconds = automation.periodSeconds < 0.5 ? 2.0 : 3.0;
            const auto first = renderOffline (automation, blockSize, seconds);
            ASSERT_TRUE (allFinite (first));

            for (int run = 1; run < 3; ++run)
            {
                const auto again = renderOffline (automation, blockSize, seconds);

                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_EQ (maxDifference (again, channel, first, channel, first.getNumSamples()), 0.0f)
                        << automation.name << ", blocks of " << blockSize << ", run " << run << ", channel " << channel;
            }
        }
    }
}
