#pragma once

#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <thread>
#include <vector>

//==============================================================================
/** What the engine benchmarks share: installed archives of synthetic entries, processors whose
    slots are loaded, noise input, per-block timing and real-time pacing.
*/
namespace EngineBenchRig
{
    /** Noise of peak 0.5 decaying with the given time constant in samples. */
    inline juce::AudioBuffer<float> decayingNoise (int seed, int length = 9600, float decaySamples = 1500.0f)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> audio (1, length);

        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f * std::exp (-(float) i / decaySamples));

        return audio;
    }

    /** What installCabinets writes: every cabinet gets the two default microphones (0 and 8) at all
        117 positions, each entry a stored 24-bit WAV of decaying noise that differs per entry. */
    struct Library
    {
        std::vector<int> cabinets { 18, 23 };
        int entryLength = 9600;
        float decaySamples = 1500.0f;
    };

    inline void installCabinets (const juce::File& irFolder, const Library& library = {})
    {
        irFolder.createDirectory();
        IrArchiveWriter::Options options;
        options.bitsPerSample = 24;
        options.compressionLevel = 0;

        for (auto cabinetIndex : library.cabinets)
        {
            IrArchiveWriter::Cabinet cabinet;
            cabinet.folderName = getCabinetFileName (cabinetIndex);

            for (auto micIndex : { 0, 8 })
            {
                IrArchiveWriter::Microphone mic;
                mic.name = CabinetTables::microphoneName (micIndex);
                mic.audio = [cabinetIndex, micIndex, library] (const juce::String& id)
                {
                    return decayingNoise (cabinetIndex * 1000 + micIndex * 117 + IrArchiveWriter::positionIndex (id),
                                          library.entryLength, library.decaySamples);
                };
                cabinet.microphones.push_back (std::move (mic));
            }

            IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cabinet.folderName + ".cab"), cabinet, options);
        }
    }

    inline void setParameter (PluginAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Prepares the processor at 48000 Hz and plays silence until its first blocks have loaded both
        slots and JUCE's convolution has taken over the rendered response: the worker loads, JUCE
        builds the new convolution engine on its own thread and cross-fades to it. A second of audio
        after the worker is done covers both. */
    inline void prepareAndLoad (PluginAudioProcessor& processor, int blockSize)
    {
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int pass = 0; pass < 2; ++pass)
        {
            processor.dspEngine->waitForIdle();

            for (int b = 0; b < 48000 / blockSize + 1; ++b)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                std::this_thread::yield();
            }
        }
    }

    /** A processor prepared at 48000 Hz over the two default cabinets, its slots loaded. */
    struct LoadedProcessor
    {
        explicit LoadedProcessor (int blockSize)
        {
            installCabinets (folders.irFolder());
            processor = std::make_unique<PluginAudioProcessor>();
            prepareAndLoad (*processor, blockSize);
        }

        TestFolders folders;
        std::unique_ptr<PluginAudioProcessor> processor;
    };

    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);
    }

    //==============================================================================
    inline double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    inline double worst (const std::vector<double>& values)
    {
        return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
    }

    /** Per-iteration times: the median, mean and worst go into the report as counters. The mean
        counts what a non-uniform convolution does in bursts, once every head of audio, which the
        median of the blocks leaves out. */
    struct IterationTimes
    {
        std::vector<double> micros;

        template <typename Fn>
        void time (Fn&& fn)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }

        double mean() const
        {
            return micros.empty() ? 0.0 : std::accumulate (micros.begin(), micros.end(), 0.0) / (double) micros.size();
        }

        void report (benchmark::State& state)
        {
            if (micros.empty())
                return;

            std::sort (micros.begin(), micros.end());
            state.counters["median_us"] = micros[micros.size() / 2];
            state.counters["mean_us"] = mean();
            state.counters["p99_us"] = micros[(size_t) ((double) (micros.size() - 1) * 0.99)];
            state.counters["worst_us"] = micros.back();
        }
    };

    /** Blocks at real-time pace: each wait returns when the next block is due, as a host's audio
        callback would come. A late block does not move the later ones. */
    class BlockClock
    {
    public:
        BlockClock (int blockSize, double sampleRate)
            : period (std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                  std::chrono::duration<double> ((double) blockSize / sampleRate)))
        {
        }

        void waitForNextBlock()
        {
            next += period;
            std::this_thread::sleep_until (next);
            worstLateness = std::max (worstLateness, std::chrono::steady_clock::now() - next);
        }

        double worstLatenessMs() const noexcept
        {
            return std::chrono::duration<double, std::milli> (worstLateness).count();
        }

    private:
        std::chrono::steady_clock::duration period;
        std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration worstLateness {};
    };

    /** Raises the calling thread to real-time priority while it lives, as hosts run their audio
        threads, so that the engine's own threads cannot take the processor from a block; where the
        system refuses, the thread keeps its priority, and granted() says so. */
    class ScopedRealtimePriority
    {
    public:
        ScopedRealtimePriority()
        {
            pthread_getschedparam (pthread_self(), &previousPolicy, &previousParameters);
            sched_param parameters {};
            parameters.sched_priority = 70;
            raised = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
        }

        ~ScopedRealtimePriority()
        {
            if (raised)
                pthread_setschedparam (pthread_self(), previousPolicy, &previousParameters);
        }

        bool granted() const noexcept { return raised; }

        /** Gives the calling thread normal priority: a thread started from one at real-time
            priority inherits it. */
        static void normalPriorityForThisThread()
        {
            sched_param parameters {};
            pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameters);
        }

    private:
        int previousPolicy = SCHED_OTHER;
        sched_param previousParameters {};
        bool raised = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedRealtimePriority)
    };

    inline double millisecondsBetween (std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
    {
        return std::chrono::duration<double, std::milli> (to - from).count();
    }
}
