#include "PacedPlayers.h"

#include <benchmark/benchmark.h>

using namespace EngineBenchRig;

namespace
{
    constexpr int blockSize = 64;

    /** Both slots at volume 0 (-50 dB): the settings before the change. */
    void quietSlots (PluginAudioProcessor& processor)
    {
        setParameter (processor, "volume1", 0.0f);
        setParameter (processor, "volume2", 0.0f);
    }

    /** Slot 1 at 0 dB: the settings after it. */
    void loudSlot1 (PluginAudioProcessor& processor)
    {
        quietSlots (processor);
        setParameter (processor, "volume1", 50.0f);
    }

    // The first block whose mono sum has left the old settings' by this share of the way to the
    // new settings' is the first one of the cross-fade: the fade's weight grows by 64/2400 within
    // that block. Far below it lies what else sets the one under test apart from the old settings'
    // reference while "pan1" moves: JUCE starts every new response without the input that came
    // before it, which costs some percent of the quiet slots' level for a moment, and that level
    // is 50 dB below the change. A change towards silence would leave that at full size next to a
    // first block of the fade that moves only a percent or two.
    constexpr double fadeThreshold = 0.0025;
}

//==============================================================================
// How soon a parameter change is heard, with 64-sample blocks at 48000 Hz at real-time pace, on a
// thread at real-time priority as a host's audio thread (where the system grants it): the time from
// the change, delivered with a block as a host's automation is, until the end of the first block
// whose output is on its way to the new settings (the start of JUCE's cross-fade to the new
// response). The change raises "volume1" from 0 to 50, so that the output's mono sum moves a long
// way. Argument 0: a single change at a steady state; goal: within 30 ms. Argument 1: the change
// comes at the end of a second in which the host moved "pan1" with every block, so the engine and
// JUCE's convolution are busy with one response after another; goal: within 80 ms. The input is one
// noise in both channels, as a guitar's on a stereo track: then the mono sum (left plus right) does
// not depend on "pan1" (slot 1 goes left with 1 - p and right with 1 + p), so while only "pan1"
// moves it stays that of a reference that keeps the quiet settings (floor: the largest share of the
// way seen before the change); a second reference has the loud settings from the start. Argument 2:
// as argument 0 while slot 2's archive hangs (a share that stopped answering): the host has moved
// slot 2's microphone, and the read of its new entry does not return until the run ends, so slot 2
// keeps playing its old entry as the references do; goal: as argument 0. Several trials per run;
// reported: median and worst.
static void BM_ChangeToSound (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto automated = state.range (0) == 1;
    const auto slot2Hangs = state.range (0) == 2;
    const auto numTrials = automated ? 8 : 12;
    constexpr int settleBlocks = 375, floorBlocks = 75, automationBlocks = 750, maxBlocksToFade = 750;

    TestFolders folders;
    installCabinets (folders.irFolder(), changeLibrary());
    auto subject = loadedProcessorWith (quietSlots, blockSize);
    auto before = loadedProcessorWith (quietSlots, blockSize);
    auto after = loadedProcessorWith (loudSlot1, blockSize);

    // Slot 2's archive answers no read until the run ends.
    const auto answer = std::make_shared<juce::WaitableEvent> (true);
    const juce::ScopeGuard answerAtTheEnd { [answer] { answer->signal(); } };
    const auto slot2Archive = getCabinetFileName (23) + ".cab";
    auto readsStarted = std::make_shared<std::atomic<int>> (0);

    if (slot2Hangs)
    {
        subject->dspEngine->setEntryReading ([answer, slot2Archive, readsStarted] (const IrEntryReader::Location& location,
                                                                                   juce::AudioBuffer<float>& destination, int maxSamples)
        {
            if (location.archive.getFileName() == slot2Archive)
            {
                ++*readsStarted;
                answer->wait();
            }

            return IrEntryReader::readAt (location, destination, maxSamples);
        });

        setParameter (*subject, "micAimX2", 4.0f);
    }

    std::vector<double> delays;
    double detectorFloor = 0.0;
    int missed = 0;
    const ScopedRealtimePriority realtime;
    PacedPlayers players ({ subject.get(), before.get(), after.get() }, blockSize, PacedPlayers::Noise::monoInBothChannels);

    const auto shareOfTheWay = [&]
    {
        return BlockMeasures::monoDifferenceRms (players.output (0), players.output (1))
             / BlockMeasures::monoDifferenceRms (players.output (2), players.output (1));
    };

    // The engine hands over at most one response per cross-fade: the trials' lengths vary by up to
    // a tenth of a second, so that their changes come at every point of that cycle.
    juce::Random phases (3);

    for (auto _ : state)
    {
        for (int trial = 0; trial < numTrials; ++trial)
        {
            // The quiet settings again, long enough for the last change's fade and JUCE's new
            // response to have heard the input of a whole response.
            const auto quietBlocks = settleBlocks + (automated ? 0 : phases.nextInt (75));

            for (int b = 0; b < quietBlocks; ++b)
            {
                players.playBlock();

                if (b >= quietBlocks - floorBlocks)
                    detectorFloor = std::max (detectorFloor, shareOfTheWay());
            }

            const auto movingBlocks = automationBlocks + phases.nextInt (75);

            if (automated)
            {
                for (int b = 0; b < movingBlocks; ++b)
                {
                    players.playBlock ([&] { setParameter (*subject, "pan1", (float) ((b * 7) % 101 - 50)); });
                    detectorFloor = std::max (detectorFloor, shareOfTheWay());
                }
            }

            PacedPlayers::Clock::time_point change;
            players.playBlock ([&]
            {
                change = PacedPlayers::Clock::now();
                setParameter (*subject, "volume1", 50.0f);
            });

            auto heard = shareOfTheWay() > fadeThreshold;

            for (int b = 1; b < maxBlocksToFade && ! heard; ++b)
            {
                players.playBlock();
                heard = shareOfTheWay() > fadeThreshold;
            }

            if (heard)
                delays.push_back (millisecondsBetween (change, players.lastBlockEnd()));
            else
                ++missed;

            setParameter (*subject, "volume1", 0.0f);
        }
    }

    reportTrials (state, "change_to_fade", delays, missed);
    state.counters["floor"] = detectorFloor;
    state.counters["worst_late_ms"] = players.worstLatenessMs();
    state.counters["realtime"] = realtime.granted() ? 1.0 : 0.0;

    if (slot2Hangs && readsStarted->load() == 0)
        state.SkipWithError ("slot 2's read never started");

    if (detectorFloor > fadeThreshold / 2.0)
        state.SkipWithError ("the detector's floor is too close to its threshold");
}
BENCHMARK (BM_ChangeToSound)->Arg (0)->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kMillisecond);
