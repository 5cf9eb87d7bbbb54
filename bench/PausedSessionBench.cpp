#include "EngineBenchRig.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace EngineBenchRig;

namespace
{
    /** The CPU time of the whole process so far, every thread's, in seconds: the scheduler's own
        count, finer than the clock ticks of getrusage or /proc/self/stat. */
    double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    /** One step of a sequence: a pause, then an action. */
    struct Step
    {
        int pauseMs;
        std::function<void()> action;
    };

    /** Runs the steps on this (the message) thread, either sleeping through the pauses, or inside
        JUCE's message loop, as a host's GUI thread runs it, with the steps as timer callbacks. */
    class StepSequence : private juce::Timer
    {
    public:
        explicit StepSequence (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) {}

        void run (bool inMessageLoop)
        {
            if (! inMessageLoop)
            {
                for (auto& step : steps)
                {
                    juce::Thread::sleep (step.pauseMs);
                    step.action();
                }

                return;
            }

            startTimer (steps.front().pauseMs);
            juce::MessageManager::getInstance()->runDispatchLoop();
        }

    private:
        void timerCallback() override
        {
            stopTimer();
            steps[next++].action();

            if (next < steps.size())
                startTimer (steps[next].pauseMs);
            else
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }

        std::vector<Step> steps;
        size_t next = 0;
    };
}

//==============================================================================
// A session that is open but paused: N processors, prepared at 48000 Hz for 256-sample blocks and
// played until their slots were loaded, then no audio at all. Reported: the process's CPU time
// (every thread) over 5 s of that, in percent of one core, for the first instance alone and for the
// whole set, and per instance beyond the first (the whole set's figure less the first's, shared
// out). Goal: at most 0.3 % of a core for each instance beyond the first. The second argument
// says whether JUCE's message loop runs meanwhile, as a host's GUI thread would run it (1), or
// the message thread sleeps (0).
static void BM_PausedSession (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto numInstances = (int) state.range (0);
    const auto messageLoop = state.range (1) == 1;
    constexpr int settleMs = 500, idleMs = 5000;

    TestFolders folders;
    installCabinets (folders.irFolder());
    std::vector<std::unique_ptr<PluginAudioProcessor>> processors;

    const auto addInstances = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
            processors.push_back (loadedProcessor (256));
    };

    double cpuStart = 0.0, firstPercent = 0.0, allPercent = 0.0;
    auto wallStart = std::chrono::steady_clock::now();

    const auto startIdling = [&]
    {
        cpuStart = processCpuSeconds();
        wallStart = std::chrono::steady_clock::now();
    };

    const auto idlePercent = [&]
    {
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return 100.0 * (processCpuSeconds() - cpuStart) / wall;
    };

    for (auto _ : state)
    {
        processors.clear();

        std::vector<Step> steps { { 0, [&] { addInstances (1); } },
                                  { settleMs, startIdling },
                                  { idleMs, [&] { firstPercent = allPercent = idlePercent(); } } };

        if (numInstances > 1)
        {
            steps.push_back ({ 0, [&] { addInstances (numInstances - 1); } });
            steps.push_back ({ settleMs, startIdling });
            steps.push_back ({ idleMs, [&] { allPercent = idlePercent(); } });
        }

        StepSequence (std::move (steps)).run (messageLoop);
    }

    state.counters["first_core_percent"] = firstPercent;
    state.counters["set_core_percent"] = allPercent;

    if (numInstances > 1)
        state.counters["beyond_first_each_core_percent"] = (allPercent - firstPercent) / (numInstances - 1);
}
BENCHMARK (BM_PausedSession)->ArgsProduct ({ { 1, 16 }, { 0, 1 } })->Iterations (1)->Unit (benchmark::kMillisecond);
