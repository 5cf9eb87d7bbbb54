#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

#include <thread>

using namespace EngineRig;

// A share or a disk that stops answering holds the reads of its archives for as long as it likes.
// The engine goes on meanwhile: the other slot, the tone and the effects follow their parameters,
// the editor's calls return, and no more threads pile up than the few reads allowed at once. When
// the archive answers again, the slot takes the entry its parameters name.

namespace
{
    juce::String archiveName (int cabinet) { return getCabinetFileName (cabinet) + ".cab"; }

    /** Plays impulses through the processor as a host's audio thread would, a period at a time,
        until what comes out is the expected response or the time is up. */
    bool heardWithin (PluginAudioProcessor& processor, const juce::AudioBuffer<float>& expected, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        do
        {
            if (worstDifferenceAfterSettling (processor, expected, 2, 512, 1) < 2.0e-5f)
                return true;

            juce::Thread::sleep (5);
        }
        while (juce::Time::getMillisecondCounter() < deadline);

        return false;
    }

    /** The threads of this process now. */
    int numThreads()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }
}

// Slot 2's archive hangs, far longer than the loads' time limit. Meanwhile a change of "bass" and of
// slot 1's microphone is heard as soon as it would be otherwise, with slot 2 still playing what it
// held; once the archive answers, slot 2 takes the entry its parameters name.
TEST (HangingReads, WhileOneSlotHangsTheToneAndTheOtherSlotAreHeard)
{
    auto rig = playingRig();
    auto& processor = *rig->processor;

    // Rendered before the archive hangs: a reference instance would wait for the hanging read too.
    const auto changes = [] (PluginAudioProcessor& p)
    {
        setByHost (p, "bass", 100.0f);
        setByHost (p, "microphones1", 8.0f);
    };

    const auto heldBySlot2 = freshRenderWith (changes);

    HeldEntryReading hanging ({ archiveName (defaultCabinet2) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    rig->engine().setEntryReading (hanging.reading());
    ASSERT_EQ (DSPmain::defaultLoadTimeLimitMs, 10000);

    setByHost (processor, "micAimX2", 4.0f);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    changes (processor);

    EXPECT_TRUE (heardWithin (processor, heldBySlot2, 5000)) << "the changes wait for slot 2's read";
    EXPECT_EQ (hanging.state->inside.load(), 1);
    expectSlotHolds (*rig, 2, defaultSlot (2));

    hanging.release();
    const auto wanted2 = expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, "Z00_XR04_W00"), 0);
    EXPECT_TRUE (playUntil (*rig->processor, [&] { return slotHolds (*rig, 2, wanted2); }));

    rig->silentBlock();
    EXPECT_LT (worstDifferenceAfterSettling (processor, freshRender (processor), 2), 2.0e-5f);
    EXPECT_EQ (hanging.state->started.load(), 1) << "the hanging entry was read more than once";
}

// Both slots' archives hang while the host automates slot 2's microphone position: a few reads
// run, no more, and the process's threads stop growing once they do. The editor's calls made
// meanwhile (a slot panel's load, the export's copy) do not wait for the archives. When they
// answer, both slots take what their parameters name.
TEST (HangingReads, BothSlotsHangingUnderAutomation)
{
    auto rig = playingRig();
    auto& processor = *rig->processor;
    auto& engine = rig->engine();

    constexpr int limitMs = 2000;
    HeldEntryReading hanging ({ archiveName (defaultCabinet1), archiveName (defaultCabinet2) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    engine.setEntryReading (hanging.reading());
    engine.setLoadTimeLimit (limitMs);

    setByHost (processor, "micAimX1", 2.0f);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    std::atomic<bool> automating { true };
    std::thread host ([&]
    {
        juce::Random random (7);

        while (automating.load())
        {
            setByHost (processor, "micAimX2", (float) (random.nextInt (13) - 6));
            juce::Thread::sleep (10);
        }
    });

    // Until the reads have passed their time limit, and as long again.
    int threadsOnceRunning = 0, mostThreads = 0;
    const auto start = juce::Time::getMillisecondCounter();

    for (auto elapsed = 0u; elapsed < 2 * limitMs + 500; elapsed = juce::Time::getMillisecondCounter() - start)
    {
        runOneBlock (processor);

        if (elapsed > 500)
        {
            const auto threads = numThreads();
            threadsOnceRunning = threadsOnceRunning == 0 ? threads : threadsOnceRunning;
            mostThreads = juce::jmax (mostThreads, threads);
        }

        juce::Thread::sleep (5);
    }

    EXPECT_LE (hanging.state->mostInside.load(), EntryReads::maxRunning);
    EXPECT_LE (mostThreads, threadsOnceRunning) << "threads pile up while the archives hang";

    // The editor's calls while the archives hang: a panel's load of what slot 2's parameters name
    // now, of another position in a hanging archive, and an export.
    struct Call { const char* name; std::function<void()> call; };

    juce::AudioBuffer<float> exported;
    const Call calls[] = {
        { "panel load of the automated slot", [&]
          {
              const auto position = positionId (0, (int) getParameter (processor, "micAimX2"), 0);
              engine.loadIR (defaultCabinet2, defaultMicrophone2, position, "2");
          } },
        { "panel load of another position", [&] { engine.loadIR (defaultCabinet1, defaultMicrophone1, "Z02_XR06_W02", "1"); } },
        { "export", [&] { EXPECT_EQ (engine.copyExportImpulseResponse (exported), DSPmain::ExportCopy::entriesNotRead); } },
    };

    for (const auto& c : calls)
    {
        const auto before = juce::Time::getMillisecondCounter();
        c.call();
        EXPECT_LT (juce::Time::getMillisecondCounter() - before, 500u) << c.name << " waited for the hanging archives";
    }

    automating = false;
    host.join();

    // The archives answer again; the slots take what their parameters name.
    hanging.release();
    setByHost (processor, "micAimX1", 3.0f);
    const auto wanted1 = expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, "Z00_XR03_W00"), 0);
    const auto wanted2 = expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2,
                                                   positionId (0, (int) getParameter (processor, "micAimX2"), 0)), 0);
    EXPECT_TRUE (playUntil (*rig->processor, [&] { return slotHolds (*rig, 1, wanted1) && slotHolds (*rig, 2, wanted2); }));
}

// Slot 1's archive hangs while the host moves slot 1's microphone over every position, and instances
// are made and deleted meanwhile (a project reopened while the share hangs): the hanging archive
// holds one read, whoever asks for it, and every other archive keeps its reads. A change of slot 2's
// cabinet by the host, by a preset and by a slot panel is heard as usual.
TEST (HangingReads, AHangingArchiveHoldsOneReadAndLeavesTheOthersTheirs)
{
    constexpr int otherCabinet = 5;
    Rig rig ([] (const juce::File& folder)
    {
        writeDefaultSlotArchives (folder);
        writeKnownArchive (folder, otherCabinet, { knownMicrophone (otherCabinet, 0), knownMicrophone (otherCabinet, 8) });
    });

    auto& processor = *rig.processor;
    auto& engine = rig.engine();
    processor.prepareToPlay (48000.0, 512);
    rig.silentBlock();

    // A preset that moves slot 2 to the other cabinet, made before the hang.
    const auto preset = stateWith ({ { "cabinets2", (float) otherCabinet }, { "microphones2", 0.0f }, { "micAimX2", 3.0f } });
    const auto threadsBefore = numThreads();

    HeldEntryReading hanging ({ archiveName (defaultCabinet1) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    engine.setEntryReading (hanging.reading());
    engine.setLoadTimeLimit (300);

    setByHost (processor, "micAimX1", -6.0f);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    // Every position, past the read's time limit.
    for (int step = 0; step < 26; ++step)
    {
        setByHost (processor, "micAimX1", (float) (step % 13 - 6));
        runOneBlock (processor);
        juce::Thread::sleep (20);
    }

    // The other instances read as the share does too: a read of the hanging archive would be held.
    for (int i = 0; i < 10; ++i)
    {
        auto another = std::make_unique<PluginAudioProcessor>();
        another->dspEngine->setEntryReading (hanging.reading());
        another->prepareToPlay (48000.0, 512);
        runOneBlock (*another);
    }

    EXPECT_EQ (hanging.state->started.load(), 1) << "the hanging archive was read again";
    EXPECT_LE (numThreads(), threadsBefore + 1) << "threads pile up while the archive hangs";

    // The host.
    pointSlotByHost (processor, 2, otherCabinet, 8, "Z00_XR02_W00");
    EXPECT_TRUE (playUntil (processor, [&] { return slotHolds (rig, 2, expectedSlot (knownEntry (otherCabinet, 8, "Z00_XR02_W00"), 0)); }));

    // A preset.
    processor.setStateInformation (preset.getData(), (int) preset.getSize());
    EXPECT_TRUE (playUntil (processor, [&] { return slotHolds (rig, 2, expectedSlot (knownEntry (otherCabinet, 0, "Z00_XR03_W00"), 0)); }));

    // A slot panel: the parameters as its controls set them, and its load, which has the entry when
    // it returns.
    pointSlotByHost (processor, 2, otherCabinet, 8, "Z01_XL02_W01");
    engine.loadIR (otherCabinet, 8, "Z01_XL02_W01", "2");
    expectSlotHolds (rig, 2, expectedSlot (knownEntry (otherCabinet, 8, "Z01_XL02_W01"), 0));

    // Slot 1 is still silent, and comes in once its archive answers.
    EXPECT_EQ (hanging.state->started.load(), 1);
    hanging.release();
    const auto wanted1 = expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1,
                                                   positionId (0, (int) getParameter (processor, "micAimX1"), 0)), 0);
    EXPECT_TRUE (playUntil (processor, [&] { return slotHolds (rig, 1, wanted1); }));
}

// An export while an entry the controls name is being read past its time limit exports nothing:
// not the previous entry, not silence. Once the entry is read, it exports the response as always.
TEST (HangingReads, AnExportDuringAHangCopiesNothingUntilTheEntryIsRead)
{
    auto rig = playingRig();
    auto& processor = *rig->processor;
    auto& engine = rig->engine();

    HeldEntryReading hanging ({ archiveName (defaultCabinet2) });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    engine.setEntryReading (hanging.reading());
    engine.setLoadTimeLimit (200);

    setByHost (processor, "micAimX2", 5.0f);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    juce::AudioBuffer<float> exported;
    EXPECT_EQ (engine.copyExportImpulseResponse (exported), DSPmain::ExportCopy::entriesNotRead);
    EXPECT_EQ (exported.getNumSamples(), 0);

    hanging.release();
    ASSERT_TRUE (hanging.state->allLeft.wait (60000));
    ASSERT_EQ (engine.copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);

    PluginAudioProcessor reference;
    copyAllParameters (processor, reference);
    reference.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> expected;
    ASSERT_EQ (reference.dspEngine->copyExportImpulseResponse (expected), DSPmain::ExportCopy::copied);
    EXPECT_LT (maxDifference (exported, 0, expected, 0, DSPmain::irLength), 1.0e-6f);
}
