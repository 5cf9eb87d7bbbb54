#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

using namespace EngineRig;

// An instance's start (a new instance, a project opened): the first block already plays the
// cabinets the parameters name. A slot whose archive does not answer yet is silent for the render
// after a short grace, so the other slot, the tone and the effects play meanwhile and the raw input
// is never heard; the slot comes in once its read ends.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::String archiveName (int cabinet) { return getCabinetFileName (cabinet) + ".cab"; }

    /** Plays noise through the processor block by block, as a host does, and returns what came out. */
    juce::AudioBuffer<float> play (PluginAudioProcessor& processor, int numBlocks, juce::uint32 seed,
                                   const std::function<void (int block)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (2, numBlocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random ((juce::int64) seed);

        for (int b = 0; b < numBlocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);

            fillWithNoise (block, random, 0.5f);
            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
        }

        return output;
    }

    float worstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return juce::jmax (maxDifference (a, 0, b, 0, a.getNumSamples()), maxDifference (a, 1, b, 1, a.getNumSamples()));
    }

    /** Plays impulses through the processor as a host's audio thread would, a period at a time,
        until what comes out is the expected response or the bound is reached. */
    bool heardWithin (PluginAudioProcessor& processor, const juce::AudioBuffer<float>& expected, int timeoutMs = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        do
        {
            if (worstDifferenceAfterSettling (processor, expected, 2, blockSize, 1) < 2.0e-5f)
                return true;

            juce::Thread::sleep (5);
        }
        while (juce::Time::getMillisecondCounter() < deadline);

        return false;
    }

    /** What a fresh instance renders for these settings with slot 2 silent. */
    juce::AudioBuffer<float> renderWithoutSlot2 (const std::function<void (PluginAudioProcessor&)>& settings = {})
    {
        return freshRenderWith ([&] (PluginAudioProcessor& p)
        {
            if (settings)
                settings (p);

            setByHost (p, "bypass2", 1.0f);
        });
    }
}

// On a healthy disk an instance playing in real time plays from its first block what an offline
// render plays, which has its response before the first block: no raw input, no fade into the
// cabinets.
TEST (FirstReads, AnInstanceStartsOnItsCabinetsAsAnOfflineRenderDoes)
{
    Rig rig;
    constexpr int blocks = 12;   // over 100 ms

    rig.processor->prepareToPlay (sampleRate, blockSize);
    const auto live = play (*rig.processor, blocks, 3);

    PluginAudioProcessor offline;
    offline.setNonRealtime (true);
    offline.prepareToPlay (sampleRate, blockSize);
    const auto rendered = play (offline, blocks, 3);

    EXPECT_LT (worstDifference (live, rendered), 1.0e-6f);

    // And it is the cabinets, not the input.
    juce::AudioBuffer<float> input (2, blocks * blockSize);
    juce::Random random (3);

    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        fillWithNoise (view, random, 0.5f);
    }

    EXPECT_GT (worstDifference (live, input), 0.1f);
}

// Slot 2's archive hangs from the start and does not answer until the test lets it. Playing in
// real time, slot 1 and the tone are heard, and their changes too; once the archive answers, slot 2
// comes in.
TEST (FirstReads, ASlotWhoseArchiveHangsFromTheStartLeavesTheRestPlaying)
{
    Rig rig;
    auto& processor = *rig.processor;

    // What is to be heard, rendered before the archive hangs: every instance reads an archive in
    // turn, so a reference made during the hang would wait for it too.
    const auto changes = [] (PluginAudioProcessor& p)
    {
        setByHost (p, "bass", 100.0f);
        setByHost (p, "microphones1", 8.0f);
    };

    const auto slot1Alone = renderWithoutSlot2();
    const auto slot1AloneChanged = renderWithoutSlot2 (changes);

    HeldEntryReading hanging ({ archiveName (defaultCabinet2) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    rig.engine().setEntryReading (hanging.reading());

    processor.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    // From the first block on: the output is slot 1 alone, never the input.
    juce::AudioBuffer<float> impulse (2, blockSize);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (impulse, midi);

    EXPECT_LT (maxDifference (impulse, 0, slot1Alone, 0, blockSize), 2.0e-5f) << "the first block plays the input";
    EXPECT_TRUE (heardWithin (processor, slot1Alone));

    changes (processor);
    EXPECT_TRUE (heardWithin (processor, slot1AloneChanged)) << "changes wait for slot 2's read";
    EXPECT_EQ (hanging.state->inside.load(), 1);

    hanging.release();
    EXPECT_TRUE (heardWithin (processor, freshRender (processor))) << "slot 2 does not come in";
    EXPECT_EQ (hanging.state->started.load(), 1) << "the hanging entry was read more than once";
}

// The same offline, as an export: the first block waits for slot 2's read up to its time limit, and
// the export then plays slot 1 with the automated tone, and ends.
TEST (FirstReads, AnExportWhileAnArchiveHangsFromTheStartPlaysTheRest)
{
    Rig rig;
    HeldEntryReading hanging ({ archiveName (defaultCabinet2) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    rig.engine().setEntryReading (hanging.reading());
    rig.engine().setLoadTimeLimit (500);

    constexpr int blocks = 40;
    const auto automateBass = [] (PluginAudioProcessor& p, int block)
    {
        if (block % 8 == 0)
            setByHost (p, "bass", (float) (block * 2));
    };

    const auto exportWith = [&] (PluginAudioProcessor& p)
    {
        p.setNonRealtime (true);
        p.prepareToPlay (sampleRate, blockSize);
        return play (p, blocks, 9, [&] (int block) { automateBass (p, block); });
    };

    const auto exported = exportWith (*rig.processor);
    EXPECT_EQ (hanging.state->started.load(), 1);

    PluginAudioProcessor reference;
    setByHost (reference, "bypass2", 1.0f);
    const auto expected = exportWith (reference);

    EXPECT_LT (worstDifference (exported, expected), 1.0e-6f);
}

// With nothing installed for either slot the engine stays out of the way, as it always has: the
// input goes through JUCE's convolution as it comes with no response of ours.
TEST (FirstReads, WithNothingInstalledTheInputPasses)
{
    Rig rig ([] (const juce::File&) {});
    rig.processor->prepareToPlay (sampleRate, blockSize);

    juce::dsp::Convolution bare;
    bare.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> block (2, blockSize), expected;
    juce::Random random (4);
    juce::MidiBuffer midi;

    for (int b = 0; b < 4; ++b)
    {
        fillWithNoise (block, random, 0.5f);
        expected.makeCopyOf (block);
        juce::dsp::AudioBlock<float> view (expected);
        bare.process (juce::dsp::ProcessContextReplacing<float> (view));

        rig.processor->processBlock (block, midi);
        EXPECT_LT (worstDifference (block, expected), 1.0e-6f) << "block " << b;
    }
}
