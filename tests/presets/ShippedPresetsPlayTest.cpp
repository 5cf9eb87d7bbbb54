#include "PresetTestFixture.h"
#include "PresetDefinitions.h"
#include "PresetInstaller.h"

#include "DemoLibrary.h"
#include "dsp/DSPmain.h"

#include <thread>

namespace
{
    /** Lasting samples that no bare impulse has (it has none); a preset's two cabinets, filtered
        and mixed, give hundreds or thousands. */
    constexpr int spreadOverTime = 100;

    /** How many samples of an impulse's output, after the first 32, are above -60 dB of its peak:
        none for the bare impulse, hundreds or more for a cabinet's response. */
    int lastingSamples (const juce::AudioBuffer<float>& output)
    {
        int count = 0;

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const auto floor = 1.0e-3f * output.getMagnitude (channel, 0, output.getNumSamples());

            for (int i = 32; i < output.getNumSamples(); ++i)
                count += std::abs (output.getSample (channel, i)) > floor ? 1 : 0;
        }

        return count;
    }

    /** Plays an impulse through the processor, period after period, until the output carries a
        spread-out response (JUCE's convolution takes a new response over on its own thread), or a
        bound is reached; returns the last period's count of lasting samples. */
    int playImpulse (PluginAudioProcessor& processor)
    {
        constexpr int blockSize = 512, period = 16384;
        juce::AudioBuffer<float> block (2, blockSize), output (2, period);
        juce::MidiBuffer midi;
        int lasting = 0;

        for (int p = 0; p < 200 && lasting < spreadOverTime; ++p)
        {
            for (int b = 0; b < period / blockSize; ++b)
            {
                block.clear();

                if (b == 0)
                    block.setSample (0, 0, 1.0f), block.setSample (1, 0, 1.0f);

                processor.processBlock (block, midi);

                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
            }

            lasting = lastingSamples (output);
            processor.dspEngine->waitForIdle();
            std::this_thread::yield();
        }

        return lasting;
    }
}

//==============================================================================
using ShippedPresetsPlayTest = PresetTest;

// Out of the box, as the run command installs it: the demo library and the shipped presets. A host
// restoring any shipped preset on a fresh processor and playing an impulse hears both of its
// cabinets, each an installed cabinet and microphone pair (no substitution needed).
TEST_F (ShippedPresetsPlayTest, EveryShippedPresetPlaysBothOfItsCabinets)
{
    ASSERT_TRUE (DemoLibrary::install (folders.irFolder()).failed.isEmpty());
    ASSERT_FALSE (PresetInstaller::installPresets (settings()).failed);

    for (const auto& definition : getPresetDefinitions())
    {
        SCOPED_TRACE (definition.name);
        const auto file = definition.artist.isEmpty()
                            ? factory().getChildFile (definition.name + ".preset")
                            : artists().getChildFile (definition.artist).getChildFile (definition.name + ".preset");

        juce::MemoryBlock state;
        ASSERT_TRUE (file.loadFileAsData (state));

        PluginAudioProcessor fresh;
        fresh.setStateInformation (state.getData(), (int) state.getSize());

        for (const auto slot : { "1", "2" })
        {
            const auto cabinet = (int) fresh.getValueTreeState().getRawParameterValue (juce::String ("cabinets") + slot)->load();
            const auto microphone = (int) fresh.getValueTreeState().getRawParameterValue (juce::String ("microphones") + slot)->load();
            EXPECT_TRUE (fresh.microphoneAvailable[cabinet][microphone]) << "slot " << slot << ": cabinet " << cabinet
                                                                         << ", microphone " << microphone;
        }

        // At 44100 Hz the convolution's initial response is a bare unit impulse.
        fresh.prepareToPlay (44100.0, 512);
        EXPECT_GE (playImpulse (fresh), spreadOverTime);
        EXPECT_TRUE (fresh.dspEngine->slot1Loaded.load());
        EXPECT_TRUE (fresh.dspEngine->slot2Loaded.load());
    }
}
