#include "PacedPlayers.h"

#include <benchmark/benchmark.h>

using namespace EngineBenchRig;

namespace
{
    constexpr int blockSize = 64;

    // The output counts as the reference's once the RMS of the difference is at most this share of
    // the reference's RMS, block after block.
    constexpr double tolerance = 0.02;

    using Settings = std::function<void (PluginAudioProcessor&)>;

    /** Two settings a host switches between, each applied as the host does it. */
    struct HostChange
    {
        Settings a, b;
    };

    juce::MemoryBlock stateWith (const Settings& settings)
    {
        PluginAudioProcessor maker;
        settings (maker);
        juce::MemoryBlock block;
        maker.getStateInformation (block);
        return block;
    }

    Settings restoring (const juce::MemoryBlock& state)
    {
        return [state] (PluginAudioProcessor& processor) { processor.setStateInformation (state.getData(), (int) state.getSize()); };
    }

    Settings setting (const char* id, float value)
    {
        return [id, value] (PluginAudioProcessor& processor) { setParameter (processor, id, value); };
    }

    /** Argument 0: slot 1's cabinet (18, the default, and 5); 1: slot 1's microphone position
        across the cabinet; 2: a whole state with another cabinet, microphone position and
        distance in slot 1 and some engine values moved. */
    HostChange hostChange (int kind)
    {
        if (kind == 0)
            return { setting ("cabinets1", 18.0f), setting ("cabinets1", 5.0f) };

        if (kind == 1)
            return { setting ("micAimX1", -1.0f), setting ("micAimX1", 4.0f) };

        const auto other = stateWith ([] (PluginAudioProcessor& processor)
        {
            setParameter (processor, "cabinets1", 5.0f);
            setParameter (processor, "micAimX1", 4.0f);
            setParameter (processor, "micAimZ1", -1.0f);
            setParameter (processor, "bass", 70.0f);
            setParameter (processor, "volume2", 35.0f);
            setParameter (processor, "pan2", -30.0f);
        });

        return { restoring (stateWith ([] (PluginAudioProcessor&) {})), restoring (other) };
    }
}

//==============================================================================
// A host changes what a playing processor with no editor plays, from a thread of its own: slot 1's
// cabinet, its microphone position, or a whole state through setStateInformation. Reported: the
// time from the start of the host's call until the output, with 64-sample blocks at 48000 Hz at
// real-time pace on a thread at real-time priority (where the system grants it), stays within 2 %
// (RMS of the difference over the reference's RMS, block by block) of a reference that had the new
// settings from the start and hears the same input. Goal: from 150 ms after the change on. The
// trials switch back and forth between the two settings (a second reference has the first ones);
// reported: median and worst.
static void BM_HostChangeHeard (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int numTrials = 8, windowBlocks = 750;

    TestFolders folders;
    installCabinets (folders.irFolder(), changeLibrary());
    const auto change = hostChange ((int) state.range (0));
    auto subject = loadedProcessorWith (change.a, blockSize);
    auto referenceA = loadedProcessorWith (change.a, blockSize);
    auto referenceB = loadedProcessorWith (change.b, blockSize);

    std::vector<double> times;
    int missed = 0;
    const ScopedRealtimePriority realtime;
    PacedPlayers players ({ subject.get(), referenceA.get(), referenceB.get() }, blockSize);

    // Half a second on the first settings, heard through a whole response.
    for (int b = 0; b < 375; ++b)
        players.playBlock();

    for (auto _ : state)
    {
        for (int trial = 0; trial < numTrials; ++trial)
        {
            const auto toB = (trial % 2) == 0;
            const auto target = toB ? size_t (2) : size_t (1);
            // Written by the host's thread only, read here only after it has joined.
            PacedPlayers::Clock::time_point changeStart {};

            std::thread host ([&]
            {
                ScopedRealtimePriority::normalPriorityForThisThread();
                changeStart = PacedPlayers::Clock::now();
                (toB ? change.b : change.a) (*subject);
            });

            // A second of blocks; the last one outside the tolerance tells when the change was
            // heard for good.
            PacedPlayers::Clock::time_point lastOutside {};
            auto outsideAtTheEnd = false;

            for (int b = 0; b < windowBlocks; ++b)
            {
                players.playBlock();
                const auto& reference = players.output (target);
                const auto outside = BlockMeasures::stereoRms (players.output (0), &reference)
                                         > tolerance * BlockMeasures::stereoRms (reference);

                if (outside)
                    lastOutside = players.lastBlockEnd();

                outsideAtTheEnd = outside;
            }

            host.join();

            if (outsideAtTheEnd)
                ++missed;
            else
                times.push_back (std::max (0.0, millisecondsBetween (changeStart, lastOutside)));
        }
    }

    reportTrials (state, "change_to_reference", times, missed);
    state.counters["worst_late_ms"] = players.worstLatenessMs();
    state.counters["realtime"] = realtime.granted() ? 1.0 : 0.0;
}
BENCHMARK (BM_HostChangeHeard)->Arg (0)->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kMillisecond);
