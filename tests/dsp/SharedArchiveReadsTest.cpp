#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"

#include <map>
#include <mutex>

using namespace EngineRig;

// Several readers of one archive: both slots on one cabinet (two microphones on one cabinet), or
// instances on the same cabinet, over a share whose every read takes a while. However often one
// slot's choice changes, the other slot's change is in place as fast as the share answers; only a
// read that looks hung holds further reads of its archive back, and then nobody who plays in real
// time (a preparation, a slot panel's click) waits for it.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int sharedCabinet = defaultCabinet1;

    /** An entry reading over a share whose every read takes readMs before it answers. What the
        archive holds is decoded once per entry, so that a read costs the share's time, whatever
        the build makes of the decoding. */
    DSPmain::EntryReading slowShare (int readMs)
    {
        struct Decoded
        {
            std::mutex lock;
            std::map<std::pair<juce::String, int>, std::pair<IrEntryReader::Result, juce::AudioBuffer<float>>> entries;
        };

        return [readMs, decoded = std::make_shared<Decoded>()] (const IrEntryReader::Location& location,
                                                                juce::AudioBuffer<float>& destination, int maxSamples)
        {
            const auto key = std::make_pair (location.archive.getFullPathName(), location.entryIndex);

            {
                const std::lock_guard<std::mutex> l (decoded->lock);

                if (decoded->entries.count (key) == 0)
                {
                    juce::AudioBuffer<float> audio;
                    const auto result = IrEntryReader::readAt (location, audio, maxSamples);
                    decoded->entries[key] = { result, audio };
                }
            }

            juce::Thread::sleep (readMs);

            const std::lock_guard<std::mutex> l (decoded->lock);
            const auto& entry = decoded->entries[key];

            if (entry.first == IrEntryReader::Result::decoded)
                destination.makeCopyOf (entry.second);

            return entry.first;
        };
    }

    /** Both slots of the processor on the shared cabinet, slot 2 on another microphone, read
        through the share. */
    void playBothSlotsOnTheSharedCabinet (PluginAudioProcessor& processor, int readMs)
    {
        pointSlotByHost (processor, 1, sharedCabinet, 0, "Z00_XC00_W00");
        pointSlotByHost (processor, 2, sharedCabinet, 8, "Z00_XL01_W00");
        processor.dspEngine->setEntryReading (slowShare (readMs));
        processor.prepareToPlay (sampleRate, blockSize);
        settle (processor, 2, blockSize);
    }

    /** Blocks of silence through the processors at the pace of a host playing in real time, with
        the host moving slot 1's microphone of the automated processor every few blocks, until the
        condition holds or the time is up. Milliseconds from the first block until the condition
        held; -1 when it did not. */
    template <typename Condition>
    int playAutomatedUntil (PluginAudioProcessor& automated, PluginAudioProcessor* other, int everyBlocks, int& step,
                            Condition condition, int timeoutMs)
    {
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int block = 0;; ++block)
        {
            if (block % everyBlocks == 0)
                setByHost (automated, "micAimX1", (float) (step++ % 13 - 6));

            runOneBlock (automated, 2, blockSize);

            if (other != nullptr)
                runOneBlock (*other, 2, blockSize);

            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            if (condition())
                return (int) elapsed;

            if (elapsed > timeoutMs)
                return -1;

            const auto nextBlock = start + (block + 1) * blockMs;
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (nextBlock > now)
                juce::Thread::sleep ((int) std::ceil (nextBlock - now));
        }
    }
}

// Slot 1's microphone automated by the host every 1, 3, 5 or 8 blocks of 256 samples at 48 kHz,
// over a share whose reads take 20 or 50 ms: a change of slot 2 on the same cabinet, in the same
// instance or in another one, is in place within a few reads' time, every time.
TEST (SharedArchiveReads, AnotherSlotsChangeOnTheSameCabinetIsInPlaceWhileOneSlotIsAutomated)
{
    struct Case
    {
        int everyBlocks, readMs, boundMs;
    };

    const Case cases[] { { 1, 20, 100 }, { 3, 20, 100 }, { 5, 20, 100 }, { 8, 20, 100 },
                         { 1, 50, 200 }, { 3, 50, 200 }, { 5, 50, 200 }, { 8, 50, 200 } };

    constexpr int repeats = 10;
    const juce::String slot2Positions[] { "Z00_XR02_W00", "Z00_XL01_W00" };

    for (const auto secondInstance : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (secondInstance ? "another instance" : "the same instance") + ", automation every "
                          + juce::String (c.everyBlocks) + " blocks, reads of " + juce::String (c.readMs) + " ms");

            Rig rig;
            auto& automated = *rig.processor;
            playBothSlotsOnTheSharedCabinet (automated, c.readMs);

            std::unique_ptr<PluginAudioProcessor> another;

            if (secondInstance)
            {
                another = std::make_unique<PluginAudioProcessor>();
                playBothSlotsOnTheSharedCabinet (*another, c.readMs);
            }

            auto& changed = secondInstance ? *another : automated;
            int step = 0;

            // Every position once, so that the automation runs at its pace before anything is timed.
            playAutomatedUntil (automated, another.get(), c.everyBlocks, step, [] { return false; }, 13 * c.everyBlocks * 6);

            int worst = 0;

            // The first two changes only bring slot 2's entries into the share's cache.
            for (int repeat = -2; repeat < repeats; ++repeat)
            {
                const auto& position = slot2Positions[(repeat + 2) % 2];
                const auto expected = expectedSlot (knownEntry (sharedCabinet, 8, position), 0);
                pointSlotByHost (changed, 2, sharedCabinet, 8, position);

                const auto took = playAutomatedUntil (automated, another.get(), c.everyBlocks, step, [&]
                {
                    juce::AudioBuffer<float> slot;
                    changed.dspEngine->copySlotBuffer (2, slot);
                    return maxDifference (slot, 0, expected, 0, DSPmain::irLength) == 0.0f;
                }, 5000);

                EXPECT_GE (took, 0) << "repeat " << repeat << ": slot 2's change not in place within 5 s";

                if (repeat >= 0)
                    worst = took < 0 ? 5000 : juce::jmax (worst, took);
            }

            EXPECT_LE (worst, c.boundMs) << "slot 2's change took " << worst << " ms at worst";
        }
    }
}

// A project opened while a share hangs: the first instance waits its grace for its reads, and the
// instances after it, whose archives have a read that looks hung already, do not wait for it again.
// Their slots are silent until the reads end, and then play what their parameters name.
TEST (SharedArchiveReads, InstancesPreparedWhileTheirArchivesLookHungDoNotWaitForThem)
{
    Rig rig;
    HeldEntryReading hanging;
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };

    std::vector<std::unique_ptr<PluginAudioProcessor>> instances;
    std::vector<double> preparations;

    for (int i = 0; i < 6; ++i)
    {
        auto instance = std::make_unique<PluginAudioProcessor>();
        instance->dspEngine->setEntryReading (hanging.reading());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        instance->prepareToPlay (sampleRate, blockSize);
        preparations.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        runOneBlock (*instance, 2, blockSize);
        instances.push_back (std::move (instance));
    }

    // The first one waited for its reads (the two slots' archives, side by side).
    EXPECT_GE (preparations[0], 200.0);
    EXPECT_EQ (hanging.state->started.load(), 2);

    for (size_t i = 1; i < preparations.size(); ++i)
        EXPECT_LT (preparations[i], 150.0) << "instance " << i << " waited for an archive that looked hung already";

    hanging.release();

    for (auto& instance : instances)
    {
        auto& engine = *instance->dspEngine;
        EXPECT_TRUE (playUntil (*instance, [&]
        {
            juce::AudioBuffer<float> slot1, slot2;
            engine.copySlotBuffer (1, slot1);
            engine.copySlotBuffer (2, slot2);
            return maxDifference (slot1, 0, defaultSlot (1), 0, DSPmain::irLength) == 0.0f
                && maxDifference (slot2, 0, defaultSlot (2), 0, DSPmain::irLength) == 0.0f;
        }, blockSize));
    }
}

// A click in a slot panel on a microphone whose archive stopped answering: the load returns after
// a short grace, not after the loads' time limit, also for a second hanging archive; the slot takes
// the entry once its read ends, also in an instance that was never prepared (a standalone program
// without an audio device). A read that ends within the grace is in place when the load returns.
TEST (SharedArchiveReads, ASlotPanelsLoadWaitsNoLongerThanAGrace)
{
    constexpr int thirdCabinet = 5;

    for (const auto prepared : { true, false })
    {
        SCOPED_TRACE (prepared ? "playing" : "never prepared");
        Rig rig ([] (const juce::File& folder)
        {
            writeDefaultSlotArchives (folder);
            writeKnownArchive (folder, thirdCabinet, { knownMicrophone (thirdCabinet, 8) });
        });

        auto& processor = *rig.processor;
        auto& engine = rig.engine();

        if (prepared)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            rig.silentBlock (2, blockSize);
        }

        // A share that answers within the grace.
        engine.setEntryReading (slowShare (100));
        pointSlotByHost (processor, 2, defaultCabinet2, 8, "Z00_XR03_W00");
        engine.loadIR (defaultCabinet2, 8, "Z00_XR03_W00", "2");
        expectSlotHolds (rig, 2, expectedSlot (knownEntry (defaultCabinet2, 8, "Z00_XR03_W00"), 0));

        // A share that stops answering, the time limit as shipped.
        HeldEntryReading hanging;
        const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
        engine.setEntryReading (hanging.reading());
        engine.setLoadTimeLimit (DSPmain::defaultLoadTimeLimitMs);
        ASSERT_TRUE (engine.waitForIdle());

        for (const auto cabinet : { defaultCabinet2, thirdCabinet })
        {
            SCOPED_TRACE ("cabinet " + juce::String (cabinet));
            const juce::String position = "Z01_XL02_W01";
            pointSlotByHost (processor, 2, cabinet, 8, position);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            engine.loadIR (cabinet, 8, position, "2");
            const auto took = juce::Time::getMillisecondCounterHiRes() - start;

            EXPECT_LT (took, 300.0) << "the panel's load held the message thread";
        }

        hanging.release();
        const auto wanted = expectedSlot (knownEntry (thirdCabinet, 8, "Z01_XL02_W01"), 0);
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        // No block runs in an instance that was never prepared: only the worker can put it in.
        while (! slotHolds (rig, 2, wanted) && juce::Time::getMillisecondCounter() < deadline)
        {
            if (prepared)
                runOneBlock (processor, 2, blockSize);

            juce::Thread::sleep (5);
        }

        expectSlotHolds (rig, 2, wanted);
    }
}
