#pragma once

#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <thread>
#include <vector>

//==============================================================================
/** What the engine benchmarks share: installed archives of synthetic entries, processors whose
    slots are loaded, noise input and responses, per-block timing and real-time pacing.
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

    /** Sets a parameter in its own units, as a host's automation does. */
    inline void setParameter (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    inline void setParameter (PluginAudioProcessor& processor, const char* id, float value)
    {
        setParameter (*processor.valueTreeState.getParameter (id), value);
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

    /** A processor over the installed library with the given settings from the start, prepared for
        blocks of the given size at 48000 Hz, its slots loaded. */
    inline std::unique_ptr<PluginAudioProcessor> loadedProcessorWith (const std::function<void (PluginAudioProcessor&)>& settings,
                                                                      int blockSize)
    {
        auto processor = std::make_unique<PluginAudioProcessor>();
        settings (*processor);
        prepareAndLoad (*processor, blockSize);
        return processor;
    }

    /** The same with the default settings. */
    inline std::unique_ptr<PluginAudioProcessor> loadedProcessor (int blockSize)
    {
        return loadedProcessorWith ([] (PluginAudioProcessor&) {}, blockSize);
    }

    /** A processor prepared at 48000 Hz over the two default cabinets, its slots loaded. */
    struct LoadedProcessor
    {
        explicit LoadedProcessor (int blockSize)
        {
            installCabinets (folders.irFolder());
            processor = loadedProcessor (blockSize);
        }

        TestFolders folders;
        std::unique_ptr<PluginAudioProcessor> processor;
    };

    /** The archives of the benchmarks that listen for a change: cabinets 18 and 23 (the slots'
        defaults) and 5, entries of 4800 samples that ring out within some 30 ms, as a close-miked
        cabinet does. JUCE's convolution starts every new response without the input that came
        before it, so for the response's length after a change the output lacks what that input
        would still ring through the old one; a response as long-ringing as a room's would make
        that the larger part of the difference a listener hears. */
    inline Library changeLibrary()
    {
        Library library;
        library.cabinets = { 18, 23, 5 };
        library.entryLength = 4800;
        library.decaySamples = 240.0f;
        return library;
    }

    //==============================================================================
    /** A stereo response of the engine's length, each channel decaying noise of its own (seeds
        seed and seed + 1). The cost of a convolution does not depend on the content. */
    inline juce::AudioBuffer<float> decayingNoiseResponse (int seed)
    {
        juce::AudioBuffer<float> response (2, DSPmain::irLength);

        for (int channel = 0; channel < 2; ++channel)
            response.copyFrom (channel, 0, decayingNoise (seed + channel, DSPmain::irLength), 0, 0, DSPmain::irLength);

        return response;
    }

    /** Hands JUCE's convolution a stereo response at 48000 Hz as the engine does: untrimmed and
        unnormalised. */
    inline void loadResponse (juce::dsp::Convolution& convolution, juce::AudioBuffer<float>&& response)
    {
        convolution.loadImpulseResponse (std::move (response), 48000.0, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    }

    /** Loads a response before prepare (stereo at 48000 Hz), so that it is in place when prepare
        returns. */
    inline void prepareWithResponse (juce::dsp::Convolution& convolution, int blockSize, int seed)
    {
        loadResponse (convolution, decayingNoiseResponse (seed));
        convolution.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    }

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

    inline double ninetyNinthPercentile (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        return values[(size_t) ((double) (values.size() - 1) * 0.99)];
    }

    /** Median and worst of the trials' times, and how many trials saw nothing in time. */
    inline void reportTrials (benchmark::State& state, const char* name, const std::vector<double>& milliseconds, int missed)
    {
        state.counters[std::string (name) + "_median_ms"] = median (milliseconds);
        state.counters[std::string (name) + "_worst_ms"] = worst (milliseconds);
        state.counters["trials"] = (double) milliseconds.size() + missed;
        state.counters["missed"] = missed;
    }

    /** Per-iteration times: the median, mean and worst go into the report as counters. The mean
        counts what a non-uniform convolution does in bursts, once every head of audio, which the
        median of the blocks leaves out. */
    struct IterationTimes
    {
        IterationTimes() = default;

        /** Room for the given number of iterations, so that timing does not allocate. */
        explicit IterationTimes (size_t iterations) { micros.reserve (iterations); }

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

        void report (benchmark::State& state) const
        {
            if (micros.empty())
                return;

            state.counters["median_us"] = median (micros);
            state.counters["mean_us"] = mean();
            state.counters["p99_us"] = ninetyNinthPercentile (micros);
            state.counters["worst_us"] = worst (micros);
        }
    };

    /** Times one block of every player, in turns: whoever plays first finds the caches the
        coldest, so the order turns with every call, player turn % N first. play (i) plays one
        block of player i, timed into times[i]. */
    template <size_t N, typename Play>
    void timeInTurns (int turn, std::array<IterationTimes, N>& times, Play&& play)
    {
        for (size_t k = 0; k < N; ++k)
        {
            const auto player = ((size_t) turn + k) % N;
            times[player].time ([&] { play (player); });
        }
    }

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
