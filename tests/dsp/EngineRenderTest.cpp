#include "dsp/EngineRig.h"
#include "library/SafeFile.h"
#include "processor/Parameters.h"

using namespace EngineRig;

namespace
{
    /** What the default settings must render in each channel: 0.25 x 0.5 x (slot 1 + slot 2), each
        slot high-passed at 20 Hz and low-passed at 20000 Hz, designed at the given rate. */
    juce::AudioBuffer<float> defaultImpulseResponse (double sampleRate)
    {
        auto one = slotFiltered (defaultSlot (1), sampleRate);
        auto two = slotFiltered (defaultSlot (2), sampleRate);
        juce::AudioBuffer<float> expected (2, DSPmain::irLength);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < DSPmain::irLength; ++i)
                expected.setSample (channel, i, 0.25f * (0.5f * one.getSample (0, i) + 0.5f * two.getSample (0, i)));

        return expected;
    }

    /** A fresh rig given the settings, then prepared at the rate: the preparation loads both
        slots and renders, and that first render is the one inspected (the filters keep their
        states from render to render). */
    juce::AudioBuffer<float> renderWith (const std::vector<std::pair<juce::String, float>>& settings,
                                         double sampleRate = 48000.0, int channels = 2)
    {
        Rig rig;

        for (const auto& [id, value] : settings)
            rig.set (id, value);

        rig.processor->setPlayConfigDetails (channels, channels, sampleRate, 512);
        rig.processor->prepareToPlay (sampleRate, 512);
        return rig.renderedIR();
    }

    float peakOf (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
    }
}

//==============================================================================
TEST (EngineRender, DefaultsAreTheFilteredAverageOfBothSlots)
{
    const auto ir = renderWith ({});
    const auto expected = defaultImpulseResponse (48000.0);

    ASSERT_EQ (ir.getNumChannels(), 2);
    ASSERT_EQ (ir.getNumSamples(), DSPmain::irLength);
    EXPECT_LT (maxDifference (ir, 0, expected, 0, DSPmain::irLength), 1.0e-6f);
    EXPECT_LT (maxDifference (ir, 1, expected, 1, DSPmain::irLength), 1.0e-6f);
    EXPECT_GT (peakOf (ir, 0), 0.01f);
}

TEST (EngineRender, SlotSettingsShapeTheMix)
{
    const auto one = slotFiltered (defaultSlot (1), 48000.0);
    const auto two = slotFiltered (defaultSlot (2), 48000.0);

    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, float>> settings;
        float left1, left2, right1, right2;     // weights of the filtered slots, before x 0.25
    };

    const Case cases[] = {
        { "bypass1",     { { "bypass1", 1.0f } },  0.0f, 0.5f, 0.0f, 0.5f },
        { "bypass2",     { { "bypass2", 1.0f } },  0.5f, 0.0f, 0.5f, 0.0f },
        { "phase1",      { { "phase1", 1.0f } },   -0.5f, 0.5f, -0.5f, 0.5f },
        { "phase2",      { { "phase2", 1.0f } },   0.5f, -0.5f, 0.5f, -0.5f },
        { "pan1 right",  { { "pan1", 50.0f } },    0.0f, 0.5f, 1.0f, 0.5f },
        { "pan2 left",   { { "pan2", -50.0f } },   0.5f, 1.0f, 0.5f, 0.0f },
        { "mix 0",       { { "mix", 0.0f } },      1.0f, 0.0f, 1.0f, 0.0f },
        { "mix 100",     { { "mix", 100.0f } },    0.0f, 1.0f, 0.0f, 1.0f },
        { "easy 1 at 10",{ { "swap1", 1.0f }, { "easySlider1", 10.0f } }, 0.6f, 0.5f, 0.6f, 0.5f },
        { "slider without easy mode", { { "easySlider1", 10.0f } }, 0.5f, 0.5f, 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        const auto ir = renderWith (c.settings);
        float worst = 0.0f;

        for (int i = 0; i < DSPmain::irLength; ++i)
        {
            const auto left = 0.25f * (c.left1 * one.getSample (0, i) + c.left2 * two.getSample (0, i));
            const auto right = 0.25f * (c.right1 * one.getSample (0, i) + c.right2 * two.getSample (0, i));
            worst = juce::jmax (worst, std::abs (ir.getSample (0, i) - left), std::abs (ir.getSample (1, i) - right));
        }

        EXPECT_LT (worst, 3.0e-5f) << c.name;
    }
}

TEST (EngineRender, PeaksIncludeLevelAndFiltersButNotBypass)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.set ("bypass1", 1.0f);
    rig.set ("volume2", 100.0f);
    rig.loadBothSlots();

    const auto filtered1 = slotFiltered (defaultSlot (1), 48000.0);
    const auto filtered2 = slotFiltered (defaultSlot (2), 48000.0);
    EXPECT_NEAR (rig.engine().irPeak1.load(), peakOf (filtered1, 0), 1.0e-6f);
    EXPECT_NEAR (rig.engine().irPeak2.load(), peakOf (filtered2, 0) * decibelsToGain (6.0f), 1.0e-5f);
    EXPECT_EQ (rig.engine().slotGain1.load(), 0.0f);
    EXPECT_EQ (rig.engine().slotGain2.load(), 1.0f);
    EXPECT_EQ (rig.engine().mixWeight1.load(), 0.5f);
}

TEST (EngineRender, CutsAreDesignedAtTheResponsesRate)
{
    // The response is 48000 Hz whatever the playback rate: at 96000 Hz the 5000 Hz high-pass still
    // acts at 5000 Hz once the convolution has resampled it.
    const auto ir = renderWith ({ { "lowcut1", 100.0f }, { "bypass2", 1.0f } }, 96000.0);
    const auto expected = slotFiltered (defaultSlot (1), 48000.0, 5000.0f, 20000.0f);
    EXPECT_LT (maxDifference (ir, 0, expected, 0, DSPmain::irLength, 0.125f), 1.0e-6f);
}

TEST (EngineRender, ListenReplacesTheSweepPeakSoGainNoLongerMatters)
{
    const auto flat = renderWith ({});
    const auto cut = renderWith ({ { "gain", 100.0f } });
    const auto listen = renderWith ({ { "listen", 1.0f } });
    const auto listenCut = renderWith ({ { "listen", 1.0f }, { "gain", 100.0f } });

    EXPECT_GT (maxDifference (flat, 0, cut, 0, DSPmain::irLength), 1.0e-3f);
    EXPECT_GT (maxDifference (flat, 0, listen, 0, DSPmain::irLength), 1.0e-3f);
    EXPECT_EQ (maxDifference (listen, 0, listenCut, 0, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (listen, 1, listenCut, 1, DSPmain::irLength), 0.0f);
}

TEST (EngineRender, StereoEffects)
{
    const auto plain = renderWith ({ { "pan1", -30.0f } });
    const auto wowfx = renderWith ({ { "pan1", -30.0f }, { "wowfx", 1.0f } });
    const auto magic = renderWith ({ { "pan1", -30.0f }, { "magic", 1.0f } });
    const auto both = renderWith ({ { "pan1", -30.0f }, { "wowfx", 1.0f }, { "magic", 1.0f } });

    EXPECT_GT (maxDifference (plain, 0, wowfx, 0, DSPmain::irLength), 1.0e-3f);
    EXPECT_GT (maxDifference (plain, 0, magic, 0, DSPmain::irLength), 1.0e-3f);
    EXPECT_GT (maxDifference (wowfx, 0, magic, 0, DSPmain::irLength), 1.0e-3f);

    // With both on, "wowfx" is the one heard.
    EXPECT_EQ (maxDifference (both, 0, wowfx, 0, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (both, 1, wowfx, 1, DSPmain::irLength), 0.0f);

    // Prepared with one channel, neither effect changes anything, and the slots stay centred.
    const auto monoPlain = renderWith ({ { "pan1", -30.0f } }, 48000.0, 1);
    const auto monoBoth = renderWith ({ { "pan1", -30.0f }, { "wowfx", 1.0f }, { "magic", 1.0f } }, 48000.0, 1);
    const auto centred = renderWith ({});
    EXPECT_EQ (maxDifference (monoPlain, 0, monoBoth, 0, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (monoPlain, 1, monoBoth, 1, DSPmain::irLength), 0.0f);
    EXPECT_EQ (maxDifference (monoPlain, 0, centred, 0, DSPmain::irLength), 0.0f);
}

TEST (EngineRender, SwitchingAnEffectOffRestoresTheFlatPath)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    const auto before = rig.renderedIR();
    rig.silentBlock();

    rig.set ("magic", 1.0f);
    const auto withMagic = rig.renderedIR();
    rig.silentBlock();
    rig.set ("magic", 0.0f);
    const auto after = rig.renderedIR();

    EXPECT_GT (maxDifference (before, 0, withMagic, 0, DSPmain::irLength), 1.0e-3f);
    // The tone filters carry their state from render to render, so "equal" means equal to within
    // the decayed tail of the previous render.
    EXPECT_LT (maxDifference (before, 0, after, 0, DSPmain::irLength), 1.0e-5f);
    EXPECT_LT (maxDifference (before, 1, after, 1, DSPmain::irLength), 1.0e-5f);
}

TEST (EngineRender, ExportCopyIsTheLeftChannelBeforeTheFinalScale)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> exported;
    rig.set ("pan2", 40.0f);
    rig.loadBothSlots();
    const auto ir = rig.renderedIR();
    ASSERT_EQ (rig.engine().copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);

    ASSERT_EQ (exported.getNumChannels(), 1);
    ASSERT_EQ (exported.getNumSamples(), DSPmain::irLength);
    EXPECT_EQ (maxDifference (exported, 0, ir, 0, DSPmain::irLength, 4.0f), 0.0f);
    EXPECT_GT (maxDifference (exported, 0, ir, 1, DSPmain::irLength, 4.0f), 1.0e-3f);
}

TEST (EngineRender, StaysFiniteAtEveryPlaybackRate)
{
    for (auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& settings : { std::vector<std::pair<juce::String, float>> {},
                                      std::vector<std::pair<juce::String, float>> { { "lowcut1", 100.0f }, { "lowcut2", 100.0f },
                                                                                   { "treble", 100.0f }, { "freq", 100.0f },
                                                                                   { "listen", 1.0f }, { "wowfx", 1.0f } },
                                      std::vector<std::pair<juce::String, float>> { { "magic", 1.0f }, { "gain", 100.0f },
                                                                                   { "bass", 0.0f } } })
        {
            Rig rig;
            rig.processor->prepareToPlay (rate, 512);

            for (const auto& [id, value] : settings)
                rig.set (id, value);

            rig.loadBothSlots();

            // Several renders in a row: an unstable design grows from one render to the next.
            for (int i = 0; i < 5; ++i)
                rig.engine().renderIR();

            const auto ir = rig.renderedIR();
            EXPECT_TRUE (allFinite (ir)) << rate;
            EXPECT_LT (peakOf (ir, 0), 2.0f) << rate;
            EXPECT_LT (peakOf (ir, 1), 2.0f) << rate;
            EXPECT_GT (peakOf (ir, 0), 1.0e-5f) << rate;
        }
    }
}

TEST (EngineRender, RenderBeforeTheFirstPrepareIsSilentAndSafe)
{
    Rig rig;
    rig.loadBothSlots();

    // The slot gains start at 0 and the weights at 0 until the first prepare reads them.
    const auto ir = rig.renderedIR();
    EXPECT_TRUE (allFinite (ir));
    EXPECT_EQ (peakOf (ir, 0), 0.0f);

    rig.processor->prepareToPlay (48000.0, 512);
    rig.engine().renderIR();
    const auto expected = defaultImpulseResponse (48000.0);
    EXPECT_LT (maxDifference (rig.renderedIR(), 0, expected, 0, DSPmain::irLength), 1.0e-5f);
}

//==============================================================================
// A render follows the 27 engine parameters, and the slots' cabinet, microphone and position
// parameters when they name another entry; nothing else renders.
TEST (EngineRender, OnlyTheEngineParametersAndNewEntriesRender)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    rig.silentBlock();
    ASSERT_FALSE (rig.engine().isImpulseResponsePending());

    const juce::StringArray engineIds { "offset1", "offset2", "volume1", "volume2", "pan1", "pan2", "bypass1", "bypass2", "mix",
                                        "lowcut1", "lowcut2", "highcut1", "highcut2", "phase1", "phase2", "swap1", "swap2",
                                        "easySlider1", "easySlider2", "bass", "mid", "treble", "freq", "gain", "listen",
                                        "wowfx", "magic" };

    // Every position is installed, so a flipped position names another entry. A flipped cabinet
    // names one that is not installed, whose substitute is the cabinet already playing; so does
    // slot 1's flipped microphone (11), while slot 2's (0) is installed.
    const juce::StringArray newEntryIds { "micAimX1", "micAimZ1", "micDegree1", "micAimX2", "micAimZ2", "micDegree2", "microphones2" };
    int rendering = 0;

    for (auto* parameter : rig.processor->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        const auto id = withId->paramID;
        const auto original = parameter->getValue();
        parameter->setValueNotifyingHost (original > 0.5f ? 0.0f : 1.0f);
        ASSERT_TRUE (rig.engine().waitForIdle());
        const auto rendered = rig.engine().isImpulseResponsePending();

        EXPECT_EQ (rendered, engineIds.contains (id) || newEntryIds.contains (id)) << id;
        rendering += rendered ? 1 : 0;

        parameter->setValueNotifyingHost (original);
        rig.silentBlock();
        ASSERT_FALSE (rig.engine().isImpulseResponsePending()) << id;
    }

    EXPECT_EQ (rendering, engineIds.size() + newEntryIds.size());
}

// A slot that cannot load is silent and the other slot is heard: here slot 2's cabinet is not
// installed, and neither is its substitute.
TEST (EngineRender, ASlotThatCannotLoadIsSilentAndTheOtherIsHeard)
{
    Rig rig ([] (const juce::File& folder) { writeKnownArchive (folder, defaultCabinet1, { knownMicrophone (defaultCabinet1, 0) }); });
    rig.processor->prepareToPlay (48000.0, 512);
    rig.set ("pan1", 50.0f);

    const auto one = slotFiltered (defaultSlot (1), 48000.0);
    juce::AudioBuffer<float> slotOneAlone (2, DSPmain::irLength);
    slotOneAlone.clear();
    slotOneAlone.copyFrom (1, 0, one, 0, 0, DSPmain::irLength);
    slotOneAlone.applyGain (0.25f);

    EXPECT_LT (worstDifferenceAfterSettling (*rig.processor, slotOneAlone, 2), 2.0e-5f);
    EXPECT_TRUE (rig.engine().slot1Loaded.load());
    EXPECT_FALSE (rig.engine().slot2Loaded.load());

    // Slot 2 from another cabinet once it is there: the render uses every value set before it.
    rig.set ("bypass2", 1.0f);
    writeKnownArchive (rig.folders.irFolder(), defaultCabinet2, { knownMicrophone (defaultCabinet2, 8) });
    rig.processor->cabinetUsesDefaultArchive.set (defaultCabinet2, false);
    rig.processor->microphoneEntryOffsets.getReference (defaultCabinet2).set (defaultMicrophone2, 1);
    rig.processor->positionTokens.getReference (defaultCabinet2).set (defaultMicrophone2, IrArchiveWriter::defaultTokenOrder());

    // The engine reads only the archive a scan walked; this one stands in for a scan's record.
    const auto archive = SafeFile::open (rig.folders.irFolder().getChildFile (getCabinetFileName (defaultCabinet2) + ".cab"), 1 << 24);
    ASSERT_NE (archive, nullptr);
    rig.processor->cabinetArchiveIdentities.set (defaultCabinet2, archive->getIdentity());
    rig.engine().loadIR (defaultCabinet2, defaultMicrophone2, defaultPosition2, "2");

    const auto ir = rig.renderedIR();
    EXPECT_TRUE (rig.engine().slot2Loaded.load());
    EXPECT_EQ (peakOf (ir, 0), 0.0f);
    EXPECT_LT (maxDifference (ir, 1, one, 0, DSPmain::irLength, 0.25f), 1.0e-6f);
}

//==============================================================================
TEST (EngineHandOver, WaitsWhileTheLockIsHeld)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    ASSERT_TRUE (rig.engine().isImpulseResponsePending());

    {
        const juce::SpinLock::ScopedLockType held (rig.engine().pendingIRLock);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; i < 3; ++i)
        {
            block.clear();
            rig.processor->processBlock (block, midi);
        }
    }

    EXPECT_TRUE (rig.engine().isImpulseResponsePending());

    rig.silentBlock();
    EXPECT_FALSE (rig.engine().isImpulseResponsePending());
}

TEST (EngineHandOver, AnImpulseComesOutAsTheRenderedResponse)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);

    // The first blocks load both slots lazily and hand the first response over.
    const auto expected = defaultImpulseResponse (48000.0);
    EXPECT_LT (worstDifferenceAfterSettling (*rig.processor, expected, 2), 2.0e-5f);
}

TEST (EngineHandOver, OfTwoRendersWithoutABlockOnlyTheSecondIsHeard)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();
    ASSERT_TRUE (rig.engine().slot2Loaded.load());

    rig.set ("pan1", -50.0f);
    const auto first = rig.renderedIR();
    rig.set ("bypass2", 1.0f);
    rig.engine().renderIR();
    const auto second = rig.renderedIR();
    ASSERT_GT (maxDifference (first, 1, second, 1, DSPmain::irLength), 1.0e-3f);

    EXPECT_LT (worstDifferenceAfterSettling (*rig.processor, second, 2), 2.0e-5f);
}

// While a response waits for the audio thread (a paused host calls no block), changes are left
// for later: the worker does not run pass after pass. The first block after the gate opens again
// hands the newest values over.
TEST (EngineHandOver, AWaitingResponseLeavesTheWorkerAsleep)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();

    rig.set ("pan1", -50.0f);
    ASSERT_TRUE (rig.engine().waitForIdle());
    ASSERT_TRUE (rig.engine().isImpulseResponsePending());

    const auto before = rig.engine().getNumWorkerPasses();
    rig.set ("volume1", -6.0f);
    juce::Thread::sleep (200);
    EXPECT_LE (rig.engine().getNumWorkerPasses() - before, 2u);

    rig.silentBlock();
    EXPECT_FALSE (rig.engine().hasWorkOwed());

    // What plays is a render of the newest values.
    rig.engine().renderIR();
    const auto expected = rig.renderedIR();
    EXPECT_LT (worstDifferenceAfterSettling (*rig.processor, expected, 2), 2.0e-5f);
}

// A host rendering offline (an export) gets the same audio every time: the very first block
// already plays the rendered response, whatever the worker's and JUCE's loader's timing.
TEST (EngineHandOver, OfflineRenderingPlaysTheResponseFromTheFirstBlock)
{
    for (const int blockSize : { 64, 512, 1024 })
    {
        Rig rig;
        rig.processor->setNonRealtime (true);
        rig.processor->prepareToPlay (48000.0, blockSize);

        constexpr int length = 16384;
        juce::AudioBuffer<float> response (2, length);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            block.clear();

            if (start == 0)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, 0, 1.0f);

            rig.processor->processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                response.copyFrom (channel, start, block, channel, 0, juce::jmin (blockSize, length - start));
        }

        const auto expected = defaultImpulseResponse (48000.0);

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_LT (maxDifference (response, channel, expected, channel, DSPmain::irLength), 2.0e-5f) << blockSize;
            EXPECT_LT (response.getMagnitude (channel, DSPmain::irLength, length - DSPmain::irLength), 2.0e-5f) << blockSize;
        }
    }
}

// A block longer than the prepared size runs through the convolution in pieces, and a shorter one
// as it is: the output is the same as for the same audio in blocks of the prepared size, for every
// partitioning the engine picks.
TEST (EngineHandOver, BlocksOfAnySizeSoundLikeBlocksOfThePreparedSize)
{
    for (const auto prepared : { 64, 256, 1024 })
    {
        Rig steady, uneven;

        // Both play the default response in full, JUCE's cross-fade to it over.
        for (auto* rig : { &steady, &uneven })
        {
            rig->processor->prepareToPlay (48000.0, prepared);
            rig->silentBlock (2, prepared);
            ASSERT_LT (worstDifferenceAfterSettling (*rig->processor, defaultImpulseResponse (48000.0), 2, prepared), 2.0e-5f);
        }

        constexpr int total = 24000;
        juce::AudioBuffer<float> input (2, total);
        juce::Random random (7);
        fillWithNoise (input, random, 0.25f);

        const auto play = [&input] (Rig& rig, const std::vector<int>& sizes)
        {
            juce::AudioBuffer<float> output;
            output.makeCopyOf (input);
            juce::MidiBuffer midi;

            for (int start = 0, b = 0; start < total; ++b)
            {
                const auto size = juce::jmin (sizes[(size_t) b % sizes.size()], total - start);
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, size);
                rig.processor->processBlock (view, midi);
                start += size;
            }

            return output;
        };

        const auto expected = play (steady, { prepared });
        const auto actual = play (uneven, { prepared / 2 + 1, 3 * prepared + 5, prepared, 1, 2 * prepared - 3 });

        ASSERT_GT (expected.getMagnitude (0, 0, total), 0.01f);
        EXPECT_LT (maxDifference (expected, 0, actual, 0, total), 1.0e-5f) << prepared;
        EXPECT_LT (maxDifference (expected, 1, actual, 1, total), 1.0e-5f) << prepared;
    }
}

TEST (EngineHandOver, MonoPreparation)
{
    Rig rig;
    rig.processor->setPlayConfigDetails (1, 1, 48000.0, 512);
    rig.processor->prepareToPlay (48000.0, 512);
    rig.set ("pan2", 20.0f);

    juce::AudioBuffer<float> expected;
    {
        rig.loadBothSlots();
        expected = rig.renderedIR();
    }

    // One channel plays the left channel of the stereo response.
    juce::AudioBuffer<float> left (1, DSPmain::irLength);
    left.copyFrom (0, 0, expected, 0, 0, DSPmain::irLength);
    EXPECT_LT (worstDifferenceAfterSettling (*rig.processor, left, 1), 2.0e-5f);
}

TEST (EngineHandOver, At96000HzTheOutputIsFiniteAndCarriesTheResponse)
{
    Rig rig;
    rig.processor->prepareToPlay (96000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    float energy = 0.0f;

    for (int round = 0; round < 200 && energy == 0.0f; ++round)
    {
        for (int b = 0; b < 40; ++b)
        {
            block.clear();

            if (b == 0)
                block.setSample (0, 0, 1.0f), block.setSample (1, 0, 1.0f);

            rig.processor->processBlock (block, midi);
            ASSERT_TRUE (allFinite (block));

            if (b < 39)
                energy += block.getRMSLevel (0, 0, 512);
        }

        std::this_thread::yield();
    }

    EXPECT_GT (energy, 0.0f);
}

TEST (EngineRender, EffectsFollowTheirMidSideDesigns)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    constexpr double rate = 48000.0;
    const auto plain = renderWith ({ { "pan1", -30.0f } });

    const auto flat = [] (float frequency) { return Coefficients::makePeakFilter (rate, frequency, 1.0f, 1.0f); };

    for (int mode = 1; mode <= 2; ++mode)
    {
        const auto rendered = renderWith ({ { "pan1", -30.0f }, { mode == 1 ? "wowfx" : "magic", 1.0f } });

        juce::dsp::IIR::Filter<float> midFilter (mode == 1 ? Coefficients::makePeakFilter (rate, 50.0f, 0.21f, 1.42f)
                                                           : Coefficients::makePeakFilter (rate, 189.98f, 0.7f, 1.065f));
        juce::dsp::IIR::Filter<float> sideFilter (mode == 1 ? Coefficients::makeHighPass (rate, 112.8f, 0.71f)
                                                            : Coefficients::makeLowShelf (rate, 541.1f, 1.6f, 1.32f));
        juce::dsp::IIR::Filter<float> left1 (mode == 1 ? Coefficients::makePeakFilter (rate, 304.19f, 0.7f, 0.794f) : flat (3000.0f));
        juce::dsp::IIR::Filter<float> left2 (mode == 1 ? Coefficients::makePeakFilter (rate, 6118.3f, 0.6f, 1.4f) : flat (4000.0f));
        juce::dsp::IIR::Filter<float> right1 (mode == 1 ? Coefficients::makePeakFilter (rate, 304.19f, 0.7f, 0.794f) : flat (5000.0f));
        juce::dsp::IIR::Filter<float> right2 (mode == 1 ? Coefficients::makePeakFilter (rate, 6118.3f, 0.6f, 1.4f) : flat (6000.0f));

        float worst = 0.0f;

        for (int i = 0; i < DSPmain::irLength; ++i)
        {
            auto l = plain.getSample (0, i) * 4.0f, r = plain.getSample (1, i) * 4.0f;

            if (mode == 1)
            {
                l = left2.processSample (left1.processSample (l));
                r = right2.processSample (right1.processSample (r));
            }

            const auto m = midFilter.processSample (r + l);
            const auto d = sideFilter.processSample (l - r);
            worst = juce::jmax (worst, std::abs (rendered.getSample (0, i) - 0.25f * (d + m) * 0.5f),
                                std::abs (rendered.getSample (1, i) - 0.25f * (m - d) * 0.5f));
        }

        EXPECT_EQ (worst, 0.0f) << "mode " << mode;
    }
}

// The export asks for the response before any playback was prepared (a standalone program without
// an audio device): the copy loads both slots from their parameters on the calling thread and
// renders, and gives what the slot panels' loads would have given. (A preparation reads the slots
// itself.)
TEST (EngineRender, ExportCopyLoadsBothSlotsFromTheirParametersWhenNothingHasPlayed)
{
    const auto setUp = [] (Rig& r)
    {
        r.set ("pan2", 40.0f);
        r.set ("micAimX1", 3.0f);
        r.set ("micDegree2", 1.0f);
    };

    Rig rig;
    setUp (rig);
    ASSERT_FALSE (rig.engine().slot1Loaded.load() || rig.engine().slot2Loaded.load());

    juce::AudioBuffer<float> exported;
    ASSERT_EQ (rig.engine().copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);
    EXPECT_TRUE (rig.engine().slot1Loaded.load());
    EXPECT_TRUE (rig.engine().slot2Loaded.load());

    juce::AudioBuffer<float> slot;
    rig.engine().copySlotBuffer (1, slot);
    EXPECT_EQ (maxDifference (slot, 0, expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, positionId (0, 3, 0)), 0), 0,
                              DSPmain::irLength), 0.0f);

    Rig reference;
    setUp (reference);
    reference.loadBothSlots();
    juce::AudioBuffer<float> expected;
    ASSERT_EQ (reference.engine().copyExportImpulseResponse (expected), DSPmain::ExportCopy::copied);

    ASSERT_EQ (exported.getNumSamples(), DSPmain::irLength);
    EXPECT_GT (exported.getMagnitude (0, 0, DSPmain::irLength), 0.01f);
    EXPECT_EQ (maxDifference (exported, 0, expected, 0, DSPmain::irLength), 0.0f);
}

// A slot choice the worker has not loaded yet is the one exported.
TEST (EngineRender, ExportCopyFollowsASlotChoiceTheWorkerHasNotLoadedYet)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();
    ASSERT_TRUE (rig.engine().slot2Loaded.load());

    // Set without waiting for the worker, as a host thread or the editor does.
    setByHost (*rig.processor, "microphones2", 0.0f);

    juce::AudioBuffer<float> exported, slot;
    ASSERT_EQ (rig.engine().copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);
    rig.engine().copySlotBuffer (2, slot);
    EXPECT_EQ (maxDifference (slot, 0, expectedSlot (knownEntry (defaultCabinet2, 0, defaultPosition2), 0), 0,
                              DSPmain::irLength), 0.0f);
    ASSERT_TRUE (rig.engine().waitForIdle());
}

// With no entry for either slot installed there is nothing to render and nothing to copy.
TEST (EngineRender, ExportCopyWithNothingInstalledIsFalse)
{
    Rig rig ([] (const juce::File&) {});
    juce::AudioBuffer<float> exported;
    EXPECT_EQ (rig.engine().copyExportImpulseResponse (exported), DSPmain::ExportCopy::nothingToExport);
    EXPECT_FALSE (rig.engine().slot1Loaded.load() || rig.engine().slot2Loaded.load());
}
