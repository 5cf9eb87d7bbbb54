#include "common/TestFolders.h"

#include "common/EditReports.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    // The bundle folder "Tarnwick Quellin Edition.vst3" above Contents/<architecture>/<binary>.
    juce::File bundle()
    {
        return juce::File (TARNWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    const char* const parameterOrder[] = {
        "bass", "mid", "treble", "freq", "gain", "listen", "volume", "mix", "magic", "wowfx", "export",
        "bypass1", "cabinets1", "microphones1", "volume1", "pan1", "offset1", "lowcut1", "highcut1", "linkcut1",
        "phase1", "micAimX1", "micAimZ1", "micDegree1", "easySlider1", "swap1",
        "bypass2", "cabinets2", "microphones2", "volume2", "pan2", "offset2", "lowcut2", "highcut2", "linkcut2",
        "phase2", "micAimX2", "micAimZ2", "micDegree2", "easySlider2", "swap2", "power"
    };

    /** The hosted instance's parameter with the plug-in's ID. */
    juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const char* id)
    {
        const auto index = std::find_if (std::begin (parameterOrder), std::end (parameterOrder),
                                         [id] (const char* p) { return juce::String (p) == id; }) - std::begin (parameterOrder);
        jassert (index < (std::ptrdiff_t) std::size (parameterOrder));
        return *instance.getParameters()[(int) index];
    }

    //==============================================================================
    /** Plays a tone through a prepared instance block after block on a thread of its own, as a
        host's audio thread does, and keeps what a test waits for: whether anything was heard, how
        many blocks in a row were silent since, and whether every sample was finite. */
    class Playing
    {
    public:
        explicit Playing (juce::AudioPluginInstance& p) : instance (p), thread ([this] { run(); }) {}
        ~Playing() { stop(); }

        void stop()
        {
            playing = false;

            if (thread.joinable())
                thread.join();
        }

        /** Lets the message loop run until the condition holds; false when it still does not hold
            after the time-out. Message thread. */
        static bool waitUntil (const std::function<bool()>& condition, juce::uint32 timeoutMs = 120000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;

                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            return true;
        }

        std::atomic<bool> heard { false }, allFinite { true };
        std::atomic<int> silentBlocksInARow { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            for (int block = 0; playing.load(); ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) (block * 256 + i)));

                instance.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            allFinite = false;

                const auto level = buffer.getMagnitude (0, 256);

                if (level > 1.0e-3f)
                    heard = true;

                silentBlocksInARow = level < 1.0e-6f ? silentBlocksInARow + 1 : 0;
                std::this_thread::yield();
            }
        }

        juce::AudioPluginInstance& instance;
        std::atomic<bool> playing { true };
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (Playing)
    };

    // A cabinet of the demo library that no shipped default names, an own archive, not DEFAULT.cab.
    const juce::String chainedOggCabinet = "2x12 Soldino V30";

    //==============================================================================
    // The unloading host: a child process of the test program, so that its crash is its exit status.
    // The preload (SlowReadPreload.cpp) holds up one read of a cabinet's archive; the child sends slot
    // 1 to that cabinet, and once the plug-in's reading waits in the read, it deletes the instance and
    // unloads the module as a host closing its project does. It must live on after the read returns.

    /** The flag that makes the test program the unloading host. */
    constexpr const char* unloadingHostFlag = "--unloading-host";

    // The cabinet slot 1 is sent to (no shipped default names it), and its own archive in the demo
    // library, whose read is held up.
    const juce::String slowCabinet = chainedOggCabinet;
    constexpr const char* slowArchive = "212_SOLDINO-V30.cab";

    // How long the archive's read is held up: long enough for the host to unload the module while
    // it waits, short enough to keep the test quick.
    constexpr int slowReadMs = 2500;

    // The unloading host's exit codes other than 0 (it lived on).
    enum UnloadingHostFailure
    {
        notPreloaded = 10, noInstance, moduleNotLoaded, readNeverBegan, moduleNeverClosed, unloadedTooLate
    };

    /** A child host's failure: what went wrong on its error output, under the host's name, and the
        exit code that tells the test. */
    int childHostFails (const char* host, int exitCode, const juce::String& what)
    {
        std::cerr << host << " host: " << what << "\n";
        return exitCode;
    }

    int unloadingHostFails (UnloadingHostFailure failure, const char* what) { return childHostFails ("unloading", failure, what); }

    /** The child hosts' instance of the bundle's one plug-in, or nothing. */
    std::unique_ptr<juce::AudioPluginInstance> createChildInstance()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        juce::String error;

        return types.size() == 1 ? format.createInstanceFromDescription (*types[0], 48000.0, 256, error) : nullptr;
    }

    bool isMapped (const juce::String& binary)
    {
        return juce::File ("/proc/self/maps").loadFileAsString().contains (binary);
    }

    /** The unloading host's whole run; its result is the process's exit code. The folders and the
        preload's settings come from the environment. */
    int runUnloadingHost()
    {
        const auto arm = reinterpret_cast<void (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_slow_read_arm"));
        const auto watchCloses = reinterpret_cast<void (*) (void*)> (::dlsym (RTLD_DEFAULT, "tarnwick_watch_module_closes"));
        const auto closes = reinterpret_cast<int (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_module_closes"));
        const auto begun = juce::File (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SLOW_READ_BEGUN", {}));
        const auto delayMs = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SLOW_READ_MS", {}).getIntValue();

        if (arm == nullptr || watchCloses == nullptr || closes == nullptr || begun == juce::File() || delayMs <= 0)
            return unloadingHostFails (notPreloaded, "the slow-read preload or its settings are missing");

        std::optional<juce::ScopedJuceInitialiser_GUI> juceRunning;
        juceRunning.emplace();

        auto instance = createChildInstance();

        if (instance == nullptr)
            return unloadingHostFails (noInstance, "no instance of the plug-in");

        // The handle JUCE's module cache holds; opening it once more and closing it leaves its count.
        auto* module = ::dlopen (TARNWICK_VST3_BINARY, RTLD_LAZY | RTLD_NOLOAD);

        if (module == nullptr)
            return unloadingHostFails (moduleNotLoaded, "the module is not loaded");

        ::dlclose (module);
        watchCloses (module);

        instance->setPlayConfigDetails (2, 2, 48000.0, 256);
        instance->prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        const auto playBlock = [&]
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) i));

            instance->processBlock (buffer, midi);
        };

        playBlock();
        playBlock();

        arm();
        auto& cabinets1 = parameter (*instance, "cabinets1");
        cabinets1.setValueNotifyingHost (cabinets1.getValueForText (slowCabinet));

        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (! begun.exists())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return unloadingHostFails (readNeverBegan, "the plug-in never read the slowed archive");

            playBlock();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        const auto readBegan = juce::Time::getMillisecondCounter();

        // The host closes its project: the instance goes, and a moment later the module. JUCE's
        // module cache goes with JUCE's shutdown: it calls the module's exit function and closes it.
        instance->releaseResources();
        instance.reset();
        juce::Thread::sleep (10);
        juceRunning.reset();

        const auto unloadedAfterMs = (int) (juce::Time::getMillisecondCounter() - readBegan);

        if (closes() != 1)
            return unloadingHostFails (moduleNeverClosed, "the host never closed the module");

        std::cerr << "unloading host: the module was closed " << unloadedAfterMs << " ms into the held-up read and is "
                  << (isMapped (TARNWICK_VST3_BINARY) ? "still" : "no longer") << " mapped\n";

        if (unloadedAfterMs >= delayMs)
            return unloadingHostFails (unloadedTooLate, "the read had returned before the module was closed");

        // The reading goes on in the plug-in's code once the read returns.
        juce::Thread::sleep (delayMs - unloadedAfterMs + 1500);
        return 0;
    }

    /** Runs the test program as a child host with the slow-read preload (the flag and the further
        arguments given), the variables given added to its environment, and returns its wait
        status. */
    std::optional<int> runChildHostProcess (const juce::StringPairArray& variables, const juce::StringArray& arguments)
    {
        std::vector<std::string> environment;

        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const auto name = juce::String (*variable).upToFirstOccurrenceOf ("=", false, false);

            if (! variables.containsKey (name))
                environment.emplace_back (*variable);
        }

        for (const auto& name : variables.getAllKeys())
            environment.push_back ((name + "=" + variables[name]).toStdString());

        std::vector<char*> envp;

        for (auto& variable : environment)
            envp.push_back (variable.data());

        envp.push_back (nullptr);

        auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
        std::vector<std::string> argumentStrings { self };

        for (const auto& argument : arguments)
            argumentStrings.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& argument : argumentStrings)
            argv.push_back (argument.data());

        argv.push_back (nullptr);

        pid_t child = 0;

        if (::posix_spawn (&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            return std::nullopt;

        // A hung child is ended, by its own id, rather than left to hold up the test run.
        const auto deadline = juce::Time::getMillisecondCounter() + 180000;
        int status = 0;

        while (::waitpid (child, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                break;
            }

            juce::Thread::sleep (20);
        }

        return status;
    }

    //==============================================================================
    // The hanging-start host: a child process of the test program, as the unloading host is. The
    // preload holds up the first read of slot 2's archive, made as the instance prepares, for as long
    // as the test says (for good, as far as the test can tell, or a few seconds). Meanwhile slot 1,
    // the tone and their changes are heard, never the raw input; once the read returns, slot 2 comes
    // in. In real time or, with the mode "offline", as a host renders an export.

    /** The flag that makes the test program the hanging-start host; the mode ("live" or "offline")
        follows it. */
    constexpr const char* hangingStartFlag = "--hanging-start-host";

    // The hanging-start host's exit codes other than 0.
    enum HangingStartFailure
    {
        hangNotPreloaded = 20, hangNoInstance, hangNotReadAtStart, hangRawInput, hangToneNotHeard, hangMicrophoneNotHeard,
        hangSlot2NeverCameIn
    };

    int hangingStartFails (HangingStartFailure failure, const char* what) { return childHostFails ("hanging-start", failure, what); }

    /** Feeds one impulse and silence after it through the instance in blocks of 256, for long
        enough to hold the whole response at 48 kHz or for the blocks given, and returns what came
        out of channel 0. */
    std::vector<float> responseToAnImpulse (juce::AudioPluginInstance& instance, int blocks = 40)
    {
        constexpr int blockSize = 256;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> response;

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();

            if (b == 0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, 0, 1.0f);

            instance.processBlock (buffer, midi);
            response.insert (response.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return response;
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float largest = 0.0f;

        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));

        return largest;
    }

    /** The raw input would come out as the impulse alone. */
    bool isTheRawInput (const std::vector<float>& response)
    {
        float after = 0.0f;

        for (size_t i = 1; i < response.size(); ++i)
            after = std::max (after, std::abs (response[i]));

        return std::abs (response[0] - 1.0f) < 1.0e-3f && after < 1.0e-4f;
    }

    /** Measures responses until one differs from the reference, or the time is up; the last one
        measured. */
    std::optional<std::vector<float>> responseOtherThan (juce::AudioPluginInstance& instance, const std::vector<float>& reference,
                                                         juce::uint32 timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

        do
        {
            auto response = responseToAnImpulse (instance);

            if (largestDifference (response, reference) > 1.0e-3f)
                return response;

            juce::Thread::sleep (5);
        }
        while (juce::Time::getMillisecondCounter() < deadline);

        return std::nullopt;
    }

    /** Measures responses until one differs from the reference and the next is the same (a
        change has been heard and its cross-fade is over), or the time is up. */
    std::optional<std::vector<float>> settledResponseOtherThan (juce::AudioPluginInstance& instance,
                                                                const std::vector<float>& reference)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        std::optional<std::vector<float>> previous;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            auto response = responseToAnImpulse (instance);

            if (previous && largestDifference (*previous, reference) > 1.0e-3f && largestDifference (response, *previous) < 1.0e-7f)
                return response;

            previous = std::move (response);
            juce::Thread::sleep (50);
        }

        return std::nullopt;
    }

    /** The magnitude of the response at the frequency (Goertzel). */
    double magnitudeAt (const std::vector<float>& response, double frequency, double sampleRate)
    {
        const auto coefficient = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
        double s1 = 0.0, s2 = 0.0;

        for (const auto x : response)
        {
            const auto s0 = (double) x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        return std::sqrt (juce::jmax (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
    }

    /** Where the ratio of two responses' magnitudes peaks between 1 and 8 kHz: scanned in 10 Hz
        steps, then in quarter hertz around the best step. */
    double peakOfRatio (const std::vector<float>& numerator, const std::vector<float>& denominator, double sampleRate)
    {
        const auto ratio = [&] (double f) { return magnitudeAt (numerator, f, sampleRate) / juce::jmax (1.0e-12, magnitudeAt (denominator, f, sampleRate)); };
        const auto bestOf = [&] (double from, double to, double step)
        {
            auto best = from;

            for (auto f = from; f <= to; f += step)
                if (ratio (f) > ratio (best))
                    best = f;

            return best;
        };

        const auto coarse = bestOf (1000.0, 8000.0, 10.0);
        return bestOf (coarse - 10.0, coarse + 10.0, 0.25);
    }

    /** The hanging-start host's whole run; its result is the process's exit code. */
    int runHangingStartHost (bool offline)
    {
        const auto arm = reinterpret_cast<void (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_slow_read_arm"));
        const auto heldMs = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SLOW_READ_MS", {}).getIntValue();
        const auto begun = juce::File (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SLOW_READ_BEGUN", {}));

        if (arm == nullptr || heldMs <= 0 || begun == juce::File())
            return hangingStartFails (hangNotPreloaded, "the slow-read preload or its settings are missing");

        juce::ScopedJuceInitialiser_GUI juceRunning;
        auto instance = createChildInstance();

        if (instance == nullptr)
            return hangingStartFails (hangNoInstance, "no instance of the plug-in");

        // A project opens: slot 2 names the cabinet whose archive stops answering at once.
        auto& cabinets2 = parameter (*instance, "cabinets2");
        cabinets2.setValueNotifyingHost (cabinets2.getValueForText (slowCabinet));
        arm();

        const auto start = juce::Time::getMillisecondCounter();
        instance->setNonRealtime (offline);
        instance->setPlayConfigDetails (2, 2, 48000.0, 256);
        instance->prepareToPlay (48000.0, 256);

        if (! begun.exists())
            return hangingStartFails (hangNotReadAtStart, "the preparation did not read slot 2's archive");

        const auto first = responseToAnImpulse (*instance);
        std::cerr << "hanging-start host: first response measured " << (juce::Time::getMillisecondCounter() - start) << " ms after the start\n";

        if (isTheRawInput (first))
            return hangingStartFails (hangRawInput, "the first blocks play the raw input");

        auto& bass = parameter (*instance, "bass");
        bass.setValueNotifyingHost (1.0f);
        const auto withBass = responseOtherThan (*instance, first, 1000);

        if (! withBass)
            return hangingStartFails (hangToneNotHeard, "\"bass\" is not heard within a second");

        auto& micAimX1 = parameter (*instance, "micAimX1");
        micAimX1.setValueNotifyingHost (micAimX1.getValue() < 0.5f ? 1.0f : 0.0f);
        const auto withMicrophone = responseOtherThan (*instance, *withBass, 1000);

        if (! withMicrophone)
            return hangingStartFails (hangMicrophoneNotHeard, "slot 1's microphone is not heard within a second");

        // A read held for good (as far as this run can tell) is left behind when the process ends.
        if (heldMs > 20000)
            return 0;

        const auto readReturns = start + (juce::uint32) heldMs;
        const auto untilReturned = (juce::uint32) juce::jmax (0, (int) (juce::int32) (readReturns - juce::Time::getMillisecondCounter()));

        if (! responseOtherThan (*instance, *withMicrophone, untilReturned + 10000))
            return hangingStartFails (hangSlot2NeverCameIn, "slot 2 does not come in once its read returns");

        instance->releaseResources();
        instance.reset();
        return 0;
    }

    //==============================================================================
    // The shared-archive host: a child process of the test program. Both slots are on one cabinet,
    // whose archive lies on a slow share: the preload makes each entry read of it 50 ms longer.
    // Slot 1 sits hard left and slot 2 hard right, so the right channel is slot 2 alone and slot 1
    // stays fully heard. The host plays a periodic noise at real-time pace and automates slot 1's
    // microphone position every few blocks, so that slot 1 reads the archive again and again; after
    // a second of that, slot 2's microphone moves to another distance once, and its new sound (the
    // old one's decay included) must be heard within a short while although slot 1 goes on taking
    // the archive.

    /** The flag that makes the test program the shared-archive host; slot 2's microphone distance
        ("micAimZ2", 0 at the grille to -2) before and after its move follow it. */
    constexpr const char* sharedArchiveFlag = "--shared-archive-host";

    // A cabinet with an archive of its own (no shipped default names it) and two of its microphones.
    const juce::String sharedCabinet = chainedOggCabinet;
    constexpr const char* sharedArchive = slowArchive;
    constexpr const char* sharedMicrophone1 = "57";
    constexpr const char* sharedMicrophone2 = "441";

    // How much longer each entry read of the shared archive takes.
    constexpr int slowEntryReadMs = 50;

    // How soon slot 2's move must be heard in full.
    constexpr int slot2MoveHeardWithinMs = 400;

    // The host's exit codes other than 0.
    enum SharedArchiveFailure
    {
        sharedNotPreloaded = 30, sharedNoInstance, sharedSlot2NeverSettled, sharedPositionsSoundAlike, sharedSlot1NotReading,
        sharedMoveNotHeardInTime
    };

    int sharedArchiveFails (SharedArchiveFailure failure, const juce::String& what) { return childHostFails ("shared-archive", failure, what); }

    /** The normalised value of an integer parameter of the plug-in, from its range. */
    float normalisedInt (int value, int minimum, int maximum)
    {
        return (float) (value - minimum) / (float) (maximum - minimum);
    }

    /** Plays blocks of 256 at 48 kHz through an instance at real-time pace, on a thread of its own,
        with a periodic noise in both channels, and keeps each block's right channel and the time
        its processing ended. Before each block it calls the host's automation with the block's
        number, on the same thread, as a host delivers automation with the block. */
    class PacedRecording
    {
    public:
        static constexpr int blockSize = 256;
        static constexpr double sampleRate = 48000.0;
        static constexpr int period = 8192;   // of the noise, so of the output once a response stays

        using Automation = std::function<void (int block)>;

        PacedRecording (juce::AudioPluginInstance& p, int blocksToPlay, Automation a)
            : instance (p), numBlocks (blocksToPlay), automation (std::move (a)),
              right ((size_t) blocksToPlay * blockSize), startedMs ((size_t) blocksToPlay), endedMs ((size_t) blocksToPlay)
        {
            juce::Random random (4711);

            for (auto& sample : noise)
                sample = 0.25f * (2.0f * random.nextFloat() - 1.0f);
        }

        /** Plays every block; returns when the last one has played. */
        void play()
        {
            std::thread audio ([this] { run(); });

            while (! finished.load())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

            audio.join();
        }

        static double blockMs() { return 1000.0 * blockSize / sampleRate; }

        /** The right channel's samples of one period ending at the sample given, as a pattern
            indexed by the sample's place in the noise's period. */
        std::vector<float> periodEndingAt (int endSample) const
        {
            std::vector<float> pattern ((size_t) period);

            for (int n = endSample - period; n < endSample; ++n)
                pattern[(size_t) (n % period)] = right[(size_t) n];

            return pattern;
        }

        /** The largest difference between the period ending at the sample and the one before. */
        float changeOverLastPeriod (int endSample) const
        {
            float largest = 0.0f;

            for (int n = endSample - period; n < endSample; ++n)
                largest = std::max (largest, std::abs (right[(size_t) n] - right[(size_t) (n - period)]));

            return largest;
        }

        /** The RMS of what the block's right channel differs from the pattern by. */
        double distanceFrom (int block, const std::vector<float>& pattern) const
        {
            double sum = 0.0;

            for (int n = block * blockSize; n < (block + 1) * blockSize; ++n)
            {
                const auto d = (double) right[(size_t) n] - (double) pattern[(size_t) (n % period)];
                sum += d * d;
            }

            return std::sqrt (sum / blockSize);
        }

        /** Milliseconds from the start to the end of the block's processing. */
        double endedAt (int block) const { return endedMs[(size_t) block]; }

        /** Milliseconds from the start to the block's automation, just before its processing. */
        double automatedAt (int block) const { return startedMs[(size_t) block]; }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (int block = 0; block < numBlocks; ++block)
            {
                // Block b is due b block lengths after the start; a late one plays at once.
                const auto due = start + block * blockMs();

                while (juce::Time::getMillisecondCounterHiRes() < due)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, noise[(size_t) ((block * blockSize + i) % period)]);

                startedMs[(size_t) block] = juce::Time::getMillisecondCounterHiRes() - start;
                automation (block);
                instance.processBlock (buffer, midi);
                endedMs[(size_t) block] = juce::Time::getMillisecondCounterHiRes() - start;

                std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize, right.begin() + block * blockSize);
            }

            finished = true;
        }

        juce::AudioPluginInstance& instance;
        const int numBlocks;
        const Automation automation;
        std::array<float, (size_t) period> noise {};
        std::vector<float> right;
        std::vector<double> startedMs, endedMs;
        std::atomic<bool> finished { false };

        JUCE_DECLARE_NON_COPYABLE (PacedRecording)
    };

    double rmsDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double sum = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            sum += ((double) a[i] - (double) b[i]) * ((double) a[i] - (double) b[i]);

        return std::sqrt (sum / (double) a.size());
    }

    /** The shared-archive host's whole run; its result is the process's exit code. */
    int runSharedArchiveHost (int distanceBefore, int distanceAfter)
    {
        const auto slowOpensHeld = reinterpret_cast<int (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_slow_opens_held"));

        if (slowOpensHeld == nullptr || juce::SystemStats::getEnvironmentVariable ("TARNWICK_SLOW_OPEN_MS", {}).getIntValue() <= 0)
            return sharedArchiveFails (sharedNotPreloaded, "the slow-read preload or its settings are missing");

        std::optional<juce::ScopedJuceInitialiser_GUI> juceRunning;
        juceRunning.emplace();
        auto instance = createChildInstance();

        if (instance == nullptr)
            return sharedArchiveFails (sharedNoInstance, "no instance of the plug-in");

        const auto setText = [&] (const char* id, const juce::String& text)
        {
            auto& p = parameter (*instance, id);
            p.setValueNotifyingHost (p.getValueForText (text));
        };

        // Slot 2 is at the cap, and moves from one distance to another.
        setText ("cabinets1", sharedCabinet);
        setText ("cabinets2", sharedCabinet);
        setText ("microphones1", sharedMicrophone1);
        setText ("microphones2", sharedMicrophone2);
        parameter (*instance, "pan1").setValueNotifyingHost (0.0f);
        parameter (*instance, "pan2").setValueNotifyingHost (1.0f);
        parameter (*instance, "micAimX2").setValueNotifyingHost (normalisedInt (0, -6, 6));
        parameter (*instance, "micAimZ2").setValueNotifyingHost (normalisedInt (distanceBefore, -2, 0));
        parameter (*instance, "micDegree2").setValueNotifyingHost (normalisedInt (0, 0, 2));

        instance->setNonRealtime (false);
        instance->setPlayConfigDetails (2, 2, PacedRecording::sampleRate, PacedRecording::blockSize);
        instance->prepareToPlay (PacedRecording::sampleRate, PacedRecording::blockSize);

        // A second and a half for both slots to come in and settle, one of slot 1's automation
        // alone, then slot 2's move while slot 1's automation goes on for two seconds, and two
        // seconds without automation for slot 2's new sound to settle whatever happened before.
        const auto blocksIn = [] (double seconds) { return (int) std::ceil (seconds * PacedRecording::sampleRate / PacedRecording::blockSize); };
        const auto automationStarts = blocksIn (1.5);
        const auto slot2Moves = automationStarts + blocksIn (1.0);
        const auto automationEnds = slot2Moves + blocksIn (2.0);
        const auto numBlocks = automationEnds + blocksIn (2.0);

        // Slot 1's microphone goes through all 117 positions, one every few blocks (about 47 times a
        // second): the position read last is never the one wanted by the time its read ends.
        auto& micAimX1 = parameter (*instance, "micAimX1");
        auto& micAimZ1 = parameter (*instance, "micAimZ1");
        auto& micDegree1 = parameter (*instance, "micDegree1");
        auto& micAimZ2 = parameter (*instance, "micAimZ2");
        const auto slot2Moved = normalisedInt (distanceAfter, -2, 0);
        constexpr int blocksPerAutomationStep = 4;
        std::atomic<int> heldAtAutomationStart { 0 }, heldAtMove { 0 }, heldAtAutomationEnd { 0 };

        PacedRecording recording (*instance, numBlocks, [&] (int block)
        {
            if (block == automationStarts)
                heldAtAutomationStart = slowOpensHeld();

            if (block == slot2Moves)
            {
                heldAtMove = slowOpensHeld();
                micAimZ2.setValueNotifyingHost (slot2Moved);
            }

            if (block == automationEnds)
                heldAtAutomationEnd = slowOpensHeld();

            if (block >= automationStarts && block < automationEnds && (block - automationStarts) % blocksPerAutomationStep == 0)
            {
                const auto step = ((block - automationStarts) / blocksPerAutomationStep) % 117;
                micAimX1.setValueNotifyingHost (normalisedInt (step % 13 - 6, -6, 6));
                micAimZ1.setValueNotifyingHost (normalisedInt (-((step / 13) % 3), -2, 0));
                micDegree1.setValueNotifyingHost (normalisedInt (step / 39, 0, 2));
            }
        });

        recording.play();

        constexpr auto period = PacedRecording::period;
        const auto blockSize = PacedRecording::blockSize;
        const auto before = recording.periodEndingAt (automationStarts * blockSize);
        const auto after = recording.periodEndingAt (numBlocks * blockSize);
        const auto changeBefore = recording.changeOverLastPeriod (automationStarts * blockSize);
        const auto changeAfter = recording.changeOverLastPeriod (numBlocks * blockSize);
        const auto silence = std::vector<float> ((size_t) period, 0.0f);
        const auto level = rmsDifference (before, silence);
        const auto moved = rmsDifference (before, after);

        std::cerr << "shared-archive host: slot 2 alone, RMS " << level << "; its move changes it by " << moved
                  << "; the last periods before the automation and at the end differ from the ones before them by at most "
                  << changeBefore << " and " << changeAfter << "\n";

        std::cerr << "shared-archive host: entry reads of the archive held up " << heldAtAutomationStart.load() << " by the automation's start, "
                  << heldAtMove.load() << " by slot 2's move, " << heldAtAutomationEnd.load() << " by the automation's end\n";

        if (level < 1.0e-3 || changeBefore > 1.0e-3 * level || changeAfter > 1.0e-3 * level)
            return sharedArchiveFails (sharedSlot2NeverSettled, "slot 2 is not heard, or does not settle, before the automation or at the end");

        if (moved < 0.3 * level)
            return sharedArchiveFails (sharedPositionsSoundAlike, "slot 2's two positions sound too much alike for the test");

        // Slot 1's automation kept the archive busy: an entry read of it at least every 200 ms.
        if (heldAtMove.load() - heldAtAutomationStart.load() < 5 || heldAtAutomationEnd.load() - heldAtMove.load() < 10)
            return sharedArchiveFails (sharedSlot1NotReading, "slot 1's automation did not keep reading the archive");

        // The move is heard in full from the first block after which every block, as long as slot
        // 1's automation goes on, is within a tenth of the move of slot 2's new sound.
        int heardFrom = -1;

        for (int block = automationEnds - 1; block >= slot2Moves; --block)
        {
            if (recording.distanceFrom (block, after) > 0.1 * moved)
                break;

            heardFrom = block;
        }

        // The largest departure from slot 2's old sound in the second before the move, from slot
        // 1's responses coming and going, for comparison.
        double largestBefore = 0.0;

        for (int block = automationStarts; block < slot2Moves; ++block)
            largestBefore = std::max (largestBefore, recording.distanceFrom (block, before));

        std::cerr << "shared-archive host: before the move, slot 2's sound strayed from its old one by at most "
                  << largestBefore / moved << " of the move\n";

        if (heardFrom < 0)
        {
            int heardAtAll = -1;

            for (int block = numBlocks - 1; block >= slot2Moves; --block)
            {
                if (recording.distanceFrom (block, after) > 0.1 * moved)
                    break;

                heardAtAll = block;
            }

            const auto movedAt = recording.automatedAt (slot2Moves);
            const auto whileAutomated = recording.automatedAt (automationEnds) - movedAt;
            std::cerr << "shared-archive host: slot 2's move was not heard in full while slot 1's automation went on ("
                      << juce::roundToInt (whileAutomated) << " ms after the move); it was "
                      << (heardAtAll >= 0 ? juce::String (juce::roundToInt (recording.endedAt (heardAtAll) - movedAt)) + " ms after the move, "
                                            + juce::String (juce::roundToInt (recording.endedAt (heardAtAll) - recording.automatedAt (automationEnds)))
                                            + " ms after the automation stopped"
                                          : juce::String ("not even at the end"))
                      << "\n";
            return sharedArchiveFails (sharedMoveNotHeardInTime, "slot 2's move was not heard within " + juce::String (slot2MoveHeardWithinMs) + " ms");
        }

        // Heard when the block's output was ready, or as far into the music as the block lies,
        // whichever is later (the same, as long as the blocks kept pace).
        const auto byClock = recording.endedAt (heardFrom) - recording.automatedAt (slot2Moves);
        const auto bySamples = (heardFrom + 1 - slot2Moves) * PacedRecording::blockMs();
        const auto heardAfterMs = std::max (byClock, bySamples);

        std::cerr << "shared-archive host: slot 2's move was heard in full " << juce::roundToInt (heardAfterMs) << " ms after it ("
                  << juce::roundToInt (byClock) << " ms by the clock, " << juce::roundToInt (bySamples) << " ms of audio)\n";

        instance->releaseResources();
        instance.reset();
        juceRunning.reset();

        if (heardAfterMs > slot2MoveHeardWithinMs)
            return sharedArchiveFails (sharedMoveNotHeardInTime, "slot 2's move was not heard within " + juce::String (slot2MoveHeardWithinMs) + " ms");

        return 0;
    }

    //==============================================================================
    // The opening-project host: a child process of the test program. A project of twelve instances
    // opens: the host makes them all, then prepares them one after another in real time, as a host
    // does before it starts playing. With the mode "hanging" the share that holds the archives
    // stops answering once the instances are made (the preload holds every read of every archive
    // until the host lets them go, before it ends); with "local" the demo library is read from the
    // local disk. Either way nothing of the plug-in may be left running once the host has unloaded
    // it.

    /** The flag that makes the test program the opening-project host; the mode ("hanging" or
        "local") follows it. */
    constexpr const char* openingProjectFlag = "--opening-project-host";

    constexpr int instancesInTheProject = 12;

    // The longest all preparations together may take while the share hangs, and the longest one
    // preparation may take from a local disk. A preparation builds the convolution, renders the
    // response and decodes the entries: under AddressSanitizer, in a debug build, that work alone
    // takes a few times longer than in a release build, and the bounds with it.
#if defined (__SANITIZE_ADDRESS__)
    constexpr int hangingProjectPreparedWithinMs = 2000;
    constexpr int localPreparationWithinMs = 300;
#else
    constexpr int hangingProjectPreparedWithinMs = 1000;
    constexpr int localPreparationWithinMs = 100;
#endif

    // The host's exit codes other than 0.
    enum OpeningProjectFailure
    {
        projectNotPreloaded = 40, projectNoInstance, projectReadsNeverHung, projectPreparedTooSlowly, projectReadsNeverReturned,
        projectThreadsLeftRunning
    };

    int openingProjectFails (OpeningProjectFailure failure, const juce::String& what) { return childHostFails ("opening-project", failure, what); }

    int numThreadsOfTheProcess()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** Plays a few blocks of a tone through a prepared instance, as a host starting playback. */
    void playSomeBlocks (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) (block * 256 + i)));

            instance.processBlock (buffer, midi);
        }
    }

    /** The opening-project host's whole run; its result is the process's exit code. */
    int runOpeningProjectHost (bool hanging)
    {
        const auto arm = reinterpret_cast<void (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_hang_reads_arm"));
        const auto release = reinterpret_cast<void (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_hang_reads_release"));
        const auto hungNow = reinterpret_cast<int (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_hung_reads_now"));
        const auto hungTotal = reinterpret_cast<int (*)()> (::dlsym (RTLD_DEFAULT, "tarnwick_hung_reads_total"));

        if (hanging && (arm == nullptr || release == nullptr || hungNow == nullptr || hungTotal == nullptr
                        || juce::SystemStats::getEnvironmentVariable ("TARNWICK_HANG_READS_ENDING", {}).isEmpty()))
            return openingProjectFails (projectNotPreloaded, "the slow-read preload or its settings are missing");

        const auto threadsBefore = numThreadsOfTheProcess();
        std::optional<juce::ScopedJuceInitialiser_GUI> juceRunning;
        juceRunning.emplace();

        // The first preparation in a process plans the convolution's FFTs and builds what every
        // later one shares: an instance of its own does that before anything is measured.
        {
            auto warmUp = createChildInstance();

            if (warmUp == nullptr)
                return openingProjectFails (projectNoInstance, "no instance of the plug-in");

            warmUp->setPlayConfigDetails (2, 2, 48000.0, 256);
            warmUp->prepareToPlay (48000.0, 256);
            playSomeBlocks (*warmUp);
            warmUp->releaseResources();
        }

        // The project's instances are made (each scans the library) before the share stops
        // answering, and start on the shipped default preset.
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

        for (int i = 0; i < instancesInTheProject; ++i)
        {
            instances.push_back (createChildInstance());

            if (instances.back() == nullptr)
                return openingProjectFails (projectNoInstance, "no instance of the plug-in");

            instances.back()->setNonRealtime (false);
            instances.back()->setPlayConfigDetails (2, 2, 48000.0, 256);
        }

        if (hanging)
            arm();

        std::vector<double> preparationMs;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (auto& instance : instances)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            instance->prepareToPlay (48000.0, 256);
            preparationMs.push_back (juce::Time::getMillisecondCounterHiRes() - before);
        }

        const auto allMs = juce::Time::getMillisecondCounterHiRes() - start;
        const auto longestMs = *std::max_element (preparationMs.begin(), preparationMs.end());
        juce::StringArray each;

        for (const auto ms : preparationMs)
            each.add (juce::String (ms, 1));

        std::cerr << "opening-project host (" << (hanging ? "hanging" : "local") << "): " << instancesInTheProject
                  << " preparations took " << juce::String (allMs, 1) << " ms in all, the longest " << juce::String (longestMs, 1)
                  << " ms (" << each.joinIntoString (", ") << ")\n";

        for (auto& instance : instances)
            playSomeBlocks (*instance);

        auto result = 0;

        if (hanging && hungTotal() == 0)
            result = openingProjectFails (projectReadsNeverHung, "the preparations read no archive while the share hung");
        else if (hanging && allMs >= hangingProjectPreparedWithinMs)
            result = openingProjectFails (projectPreparedTooSlowly, "the preparations took " + juce::String (allMs, 1) + " ms in all while the share hung");
        else if (! hanging && longestMs >= localPreparationWithinMs)
            result = openingProjectFails (projectPreparedTooSlowly, "a preparation from the local disk took " + juce::String (longestMs, 1) + " ms");

        // The share answers again before the project closes: every held read returns.
        if (hanging)
        {
            release();

            if (! Playing::waitUntil ([&] { return hungNow() == 0; }, 10000) && result == 0)
                result = openingProjectFails (projectReadsNeverReturned, "the held reads did not return once let go");
        }

        for (auto& instance : instances)
        {
            instance->releaseResources();
            instance.reset();
        }

        juceRunning.reset();

        // Nothing of the plug-in goes on running after the module has been unloaded: the process
        // gets back to the threads it had before the plug-in was loaded.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (numThreadsOfTheProcess() > threadsBefore && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);

        if (numThreadsOfTheProcess() > threadsBefore)
            std::cerr << "opening-project host: " << numThreadsOfTheProcess() << " threads after the unload, " << threadsBefore << " before the load\n";

        if (numThreadsOfTheProcess() > threadsBefore && result == 0)
            result = openingProjectFails (projectThreadsLeftRunning, juce::String (numThreadsOfTheProcess() - threadsBefore)
                                                                     + " threads went on running after the plug-in was unloaded");

        return result;
    }

    juce::String describeWaitStatus (int status)
    {
        if (WIFEXITED (status))
            return "exited with " + juce::String (WEXITSTATUS (status));

        if (WIFSIGNALED (status))
            return "killed by signal " + juce::String (WTERMSIG (status)) + " (" + juce::String (::strsignal (WTERMSIG (status))) + ")";

        return "ended with wait status " + juce::String (status);
    }

    class Vst3HostTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        juce::VST3PluginFormat format;

        juce::OwnedArray<juce::PluginDescription> findTypes()
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, bundle().getFullPathName());
            return types;
        }

        /** What the run command installs on a fresh machine, by the same tools: the demo
            impulse-response library and the shipped presets, whose default the plug-in starts on. */
        void installAsTheRunCommandDoes()
        {
            const std::pair<const char*, juce::File> steps[] = { { TARNWICK_MAKE_DEMO_LIBRARY, folders.irFolder() },
                                                                 { TARNWICK_MAKE_PRESETS, folders.settingsFolder() } };

            for (const auto& [tool, folder] : steps)
            {
                juce::ChildProcess child;
                ASSERT_TRUE (child.start (juce::StringArray { tool, folder.getFullPathName() }, 0)) << tool;
                ASSERT_TRUE (child.waitForProcessToFinish (300000)) << tool;
                ASSERT_EQ (child.getExitCode(), 0u) << tool;
            }
        }

        /** Replaces the cabinet's archive in the impulse-response folder by one whose every entry is
            a chained Ogg Vorbis file, stereo then mono. */
        void writeChainedOggArchive (const juce::String& cabinet)
        {
            juce::ChildProcess child;
            ASSERT_TRUE (child.start (juce::StringArray { TARNWICK_WRITE_CHAINED_OGG_ARCHIVE, folders.irFolder().getFullPathName(), cabinet }, 0));
            ASSERT_TRUE (child.waitForProcessToFinish (300000));
            ASSERT_EQ (child.getExitCode(), 0u);
        }

        /** With something heard from both slots, slot 2 is bypassed: the output falls silent only
            once slot 1 holds nothing, and blocks go on running meanwhile. */
        static void expectSlot1SilentWhilePlaying (juce::AudioPluginInstance& instance, Playing& playing)
        {
            ASSERT_TRUE (Playing::waitUntil ([&] { return playing.heard.load(); })) << "nothing was ever heard";

            auto& bypass2 = parameter (instance, "bypass2");
            bypass2.setValueNotifyingHost (1.0f);
            EXPECT_TRUE (Playing::waitUntil ([&] { return playing.silentBlocksInARow.load() >= 200; }))
                << "slot 1 is not silent (it plays the chained entry or keeps what it had)";
            EXPECT_TRUE (playing.allFinite.load());
        }

        /** The environment a child host runs in beyond the test program's: the slow-read preload
            first, then whatever the test program preloads (a sanitizer's runtime keeps its place),
            and the sanitizer's options with the ones given. */
        static juce::StringPairArray childHostVariables (const juce::String& moreAsanOptions = {})
        {
            const auto preloads = juce::SystemStats::getEnvironmentVariable ("LD_PRELOAD", {});
            juce::StringPairArray variables;
            variables.set ("LD_PRELOAD", juce::StringArray { TARNWICK_SLOW_READ_PRELOAD, preloads }.joinIntoString (":").trimCharactersAtEnd (":"));
            variables.set ("ASAN_OPTIONS", juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":verify_asan_link_order=0" + moreAsanOptions);
            return variables;
        }

        std::unique_ptr<juce::AudioPluginInstance> load (const juce::PluginDescription& description, double sampleRate = 48000.0)
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (description, sampleRate, 256, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    };
}

TEST_F (Vst3HostTest, BundleHoldsOnePluginWithTheProductIdentity)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    EXPECT_EQ (bundle().getFileName(), "Tarnwick Quellin Edition.vst3");

    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    const auto& type = *types[0];
    EXPECT_EQ (type.name, "Tarnwick Quellin Edition");
    EXPECT_EQ (type.manufacturerName, "Kestrine");
    EXPECT_EQ (type.version, "1.5.1");
    EXPECT_EQ (type.pluginFormatName, "VST3");
    EXPECT_FALSE (type.isInstrument);
    EXPECT_EQ (type.category, "Fx");
    EXPECT_EQ (type.numInputChannels, 2);
    EXPECT_EQ (type.numOutputChannels, 2);
}

TEST_F (Vst3HostTest, HostProcessesAudioSeesTheParametersAndGetsBackTheStateItSet)
{
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());

    // The plug-in's 42 parameters in order; JUCE's VST3 client adds its own bypass parameter after them.
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), (int) std::size (parameterOrder));

    for (size_t i = 0; i < std::size (parameterOrder); ++i)
    {
        const auto id = juce::String (parameterOrder[i]);
        EXPECT_EQ (parameters[(int) i]->getName (100), id.substring (0, 1).toUpperCase() + id.substring (1)) << i;
    }

    ASSERT_EQ (parameters.size(), (int) std::size (parameterOrder) + 1);
    EXPECT_EQ (parameters.getLast(), instance->getBypassParameter());

    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    bool anyOutput = false;

    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) (block * 256 + i)));

        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

        anyOutput = anyOutput || buffer.getMagnitude (0, 256) > 0.0f;
    }

    EXPECT_TRUE (anyOutput);

    // Set values as a host's automation would, save, disturb, and restore.
    auto* bass = parameters[0];
    auto* cabinets1 = parameters[12];
    bass->setValueNotifyingHost (0.2f);
    cabinets1->setValueNotifyingHost (cabinets1->getValueForText ("2x12 Soldino V30"));
    const auto bassValue = bass->getValue();
    const auto cabinetValue = cabinets1->getValue();
    EXPECT_EQ (cabinets1->getCurrentValueAsText(), "2x12 Soldino V30");

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    bass->setValueNotifyingHost (0.9f);
    cabinets1->setValueNotifyingHost (0.0f);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FLOAT_EQ (bass->getValue(), bassValue);
    EXPECT_FLOAT_EQ (cabinets1->getValue(), cabinetValue);

    juce::MemoryBlock again;
    instance->getStateInformation (again);
    EXPECT_EQ (again, state);

    instance->releaseResources();
}

TEST_F (Vst3HostTest, EditorOpensAtItsFixedSizeAgainAndAgainWhileAudioRuns)
{
    installAsTheRunCommandDoes();
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    // Opening, running and closing an editor is no person's gesture: every parameter the host sees
    // must stay as it is, and the plug-in must report no edit. JUCE's VST3 client builds the editor
    // on the host's thread rather than on its own message thread, so every control hears of its
    // parameter only later, as of a change.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters[0]->getCurrentValueAsText(), "55") << "not on the shipped default preset";
    std::vector<float> valuesBefore;

    for (auto* parameter : parameters)
        valuesBefore.push_back (parameter->getValue());

    EditReports edits;
    instance->addListener (&edits);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (playing.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) i));

            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        EXPECT_EQ (editor->getWidth(), 1163) << round;
        EXPECT_EQ (editor->getHeight(), 541) << round;

        // Let the editor's timer and asynchronous updates run while it is open, as in a host.
        // On a loaded machine the audio thread may be descheduled for a while; it must go on
        // playing, but it is given up to five seconds to show it.
        const auto before = blocks.load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        for (int wait = 0; wait < 47 && blocks.load() == before; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_GT (blocks.load(), before) << round;

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    playing = false;
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    instance->removeListener (&edits);

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i]->getValue(), valuesBefore[(size_t) i])
            << parameters[i]->getName (100) << ": " << parameters[i]->getText (valuesBefore[(size_t) i], 100).toStdString()
            << " became " << parameters[i]->getCurrentValueAsText();

    EXPECT_EQ (edits.take().joinIntoString (", "), "");
    instance->releaseResources();
}

// A cabinet whose entries are Ogg Vorbis files of two logical streams, a stereo one followed by a
// mono one, took a host down when loaded. Named by the state a host restores at start, it is
// refused: its slot is silent and the instance goes on playing.
TEST_F (Vst3HostTest, ChainedOggCabinetNamedByTheRestoredStateLeavesItsSlotSilent)
{
    installAsTheRunCommandDoes();
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    // The state is saved while the cabinet still holds the demo library's entries.
    juce::MemoryBlock state;
    {
        auto before = load (*types[0]);
        ASSERT_NE (before, nullptr);
        auto& cabinets1 = parameter (*before, "cabinets1");
        cabinets1.setValueNotifyingHost (cabinets1.getValueForText (chainedOggCabinet));
        ASSERT_EQ (cabinets1.getCurrentValueAsText(), chainedOggCabinet);
        before->getStateInformation (state);
    }

    writeChainedOggArchive (chainedOggCabinet);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (parameter (*instance, "cabinets1").getCurrentValueAsText(), chainedOggCabinet);

    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    {
        Playing playing (*instance);
        expectSlot1SilentWhilePlaying (*instance, playing);
    }

    instance->releaseResources();
}

// The same cabinet reached by automation: the host sets slot 1's cabinet parameter while blocks run.
TEST_F (Vst3HostTest, ChainedOggCabinetReachedByAutomationLeavesItsSlotSilent)
{
    installAsTheRunCommandDoes();
    writeChainedOggArchive (chainedOggCabinet);

    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (parameter (*instance, "cabinets1").getCurrentValueAsText(), chainedOggCabinet);
    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    {
        Playing playing (*instance);
        ASSERT_TRUE (Playing::waitUntil ([&] { return playing.heard.load(); })) << "the default preset is never heard";

        auto& cabinets1 = parameter (*instance, "cabinets1");
        cabinets1.setValueNotifyingHost (cabinets1.getValueForText (chainedOggCabinet));
        EXPECT_EQ (cabinets1.getCurrentValueAsText(), chainedOggCabinet);

        expectSlot1SilentWhilePlaying (*instance, playing);
    }

    instance->releaseResources();
}

// A host closing its project deletes the instance and unloads the module at once, while the entry
// reading the plug-in left to end alone still waits in the system (a slow disk): when the read
// returns, the reading goes on in the plug-in's code, which must still be there. Twice, each time in
// a new process.
TEST_F (Vst3HostTest, HostLivesOnWhenItUnloadsThePluginWhileAnEntryIsRead)
{
    installAsTheRunCommandDoes();
    ASSERT_TRUE (folders.irFolder().getChildFile (slowArchive).existsAsFile()) << slowArchive;

    for (int round = 0; round < 2; ++round)
    {
        const auto begun = folders.root.getChildFile ("slow-read-begun-" + juce::String (round));

        auto variables = childHostVariables();
        variables.set ("TARNWICK_SLOW_READ_FILE", slowArchive);
        variables.set ("TARNWICK_SLOW_READ_MS", juce::String (slowReadMs));
        variables.set ("TARNWICK_SLOW_READ_BEGUN", begun.getFullPathName());

        const auto status = runChildHostProcess (variables, { unloadingHostFlag });
        ASSERT_TRUE (status.has_value()) << "the unloading host could not be started";
        EXPECT_EQ (describeWaitStatus (*status).toStdString(), "exited with 0") << "round " << round << ": the unloading host did not live on";
    }
}

// A project opens while slot 2's archive lies on a share that stops answering: in real time and
// offline, slot 1, the tone and their changes are heard at once, never the raw input; when the share
// answers after a few seconds, slot 2 comes in. Each run in a process of its own.
TEST_F (Vst3HostTest, SlotWhoseArchiveHangsFromTheStartLeavesTheRestPlaying)
{
    installAsTheRunCommandDoes();
    ASSERT_TRUE (folders.irFolder().getChildFile (slowArchive).existsAsFile()) << slowArchive;

    struct Run { const char* mode; int heldMs; };
    const Run runs[] = { { "live", 600000 }, { "live", 3000 }, { "offline", 600000 } };
    int number = 0;

    for (const auto& run : runs)
    {
        const auto begun = folders.root.getChildFile ("hanging-read-begun-" + juce::String (number++));

        auto variables = childHostVariables (":detect_leaks=0");
        variables.set ("TARNWICK_SLOW_READ_FILE", slowArchive);
        variables.set ("TARNWICK_SLOW_READ_MS", juce::String (run.heldMs));
        variables.set ("TARNWICK_SLOW_READ_BEGUN", begun.getFullPathName());

        const auto status = runChildHostProcess (variables, { hangingStartFlag, run.mode });
        ASSERT_TRUE (status.has_value()) << "the hanging-start host could not be started";
        EXPECT_EQ (describeWaitStatus (*status).toStdString(), "exited with 0") << run.mode << ", read held " << run.heldMs << " ms";
    }
}

// Both slots on one cabinet whose archive lies on a slow share (each entry read of it 50 ms
// longer), played in real time: while the host automates slot 1's microphone position every few
// blocks, so that slot 1 reads the archive again and again, slot 2's microphone is moved once, and
// slot 2's new sound, the old one's decay included, is heard within 400 ms. Away from the grille and
// back to it, each in a process of its own.
TEST_F (Vst3HostTest, SlotMovedWhileTheOtherSlotKeepsReadingTheSameSlowArchiveIsHeardAtOnce)
{
    installAsTheRunCommandDoes();
    ASSERT_TRUE (folders.irFolder().getChildFile (sharedArchive).existsAsFile()) << sharedArchive;

    struct Move { int distanceBefore, distanceAfter; };

    for (const auto move : { Move { 0, -2 }, Move { -2, 0 } })
    {
        auto variables = childHostVariables();
        variables.set ("TARNWICK_SLOW_OPEN_FILE", sharedArchive);
        variables.set ("TARNWICK_SLOW_OPEN_MS", juce::String (slowEntryReadMs));

        const auto status = runChildHostProcess (variables, { sharedArchiveFlag, juce::String (move.distanceBefore), juce::String (move.distanceAfter) });
        ASSERT_TRUE (status.has_value()) << "the shared-archive host could not be started";
        EXPECT_EQ (describeWaitStatus (*status).toStdString(), "exited with 0")
            << "slot 2 moved from distance " << move.distanceBefore << " to " << move.distanceAfter;
    }
}

// A project of twelve instances opens: the host makes them, then prepares them one after another in
// real time. While the share that holds the archives does not answer at all, the twelve
// preparations take less than a second together; from the local disk, each takes less than 100 ms.
// The held reads are let go before the project closes, and nothing of the plug-in goes on running
// once it is unloaded. Each in a process of its own.
TEST_F (Vst3HostTest, ProjectOfTwelveInstancesIsPreparedAtOnceWhileTheShareHangs)
{
    installAsTheRunCommandDoes();

    for (const auto* mode : { "hanging", "local" })
    {
        auto variables = childHostVariables();

        if (juce::String (mode) == "hanging")
            variables.set ("TARNWICK_HANG_READS_ENDING", ".cab");

        const auto status = runChildHostProcess (variables, { openingProjectFlag, mode });
        ASSERT_TRUE (status.has_value()) << "the opening-project host could not be started";
        EXPECT_EQ (describeWaitStatus (*status).toStdString(), "exited with 0") << mode;
    }
}

// An export at any session rate: with "listen" on, the band the tone section plays is where "freq"
// says (3000 Hz), within 1 %, at 44.1, 48, 96 and 192 kHz. Each render's response with "listen" on
// is divided by the same render's without it, so that the cabinets' own colour cancels out.
TEST_F (Vst3HostTest, TheListenBandIsWhereFreqSaysAtEverySessionRate)
{
    installAsTheRunCommandDoes();
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    const auto offlineResponse = [&] (double rate, bool listen)
    {
        auto instance = load (*types[0], rate);
        EXPECT_NE (instance, nullptr);

        if (instance == nullptr)
            return std::vector<float>();

        instance->setNonRealtime (true);
        instance->setPlayConfigDetails (2, 2, rate, 256);
        instance->prepareToPlay (rate, 256);
        parameter (*instance, "freq").setValueNotifyingHost (0.5f);   // 3000 Hz
        parameter (*instance, "listen").setValueNotifyingHost (listen ? 1.0f : 0.0f);

        // A quarter of a second of silence, so that any change has been heard in full.
        const auto blocks = (int) std::ceil (0.25 * rate / 256.0);
        responseToAnImpulse (*instance, blocks);
        auto response = responseToAnImpulse (*instance, blocks);
        instance->releaseResources();
        return response;
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto peak = peakOfRatio (offlineResponse (rate, true), offlineResponse (rate, false), rate);
        EXPECT_NEAR (peak, 3000.0, 30.0) << "at " << rate << " Hz";
    }
}

// A sync tool replaces a cabinet's archive by a byte-identical copy, put in place by rename, while
// the plug-in plays; slot 1 is then switched to that cabinet. It sounds as it does in an instance
// made after the copy, which never saw the old file.
TEST_F (Vst3HostTest, AnArchiveReplacedByAnIdenticalCopyPlaysOn)
{
    installAsTheRunCommandDoes();
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    const auto archive = folders.irFolder().getChildFile (slowArchive);
    ASSERT_TRUE (archive.existsAsFile());

    const auto switchedResponse = [&] (juce::AudioPluginInstance& instance)
    {
        instance.setPlayConfigDetails (2, 2, 48000.0, 256);
        instance.prepareToPlay (48000.0, 256);
        parameter (instance, "mix").setValueNotifyingHost (0.0f);   // slot 1 alone
        const auto slot1Alone = settledResponseOtherThan (instance, responseToAnImpulse (instance));
        EXPECT_TRUE (slot1Alone.has_value());

        auto& cabinets1 = parameter (instance, "cabinets1");
        cabinets1.setValueNotifyingHost (cabinets1.getValueForText (slowCabinet));
        auto response = settledResponseOtherThan (instance, slot1Alone.value_or (std::vector<float>()));
        instance.releaseResources();
        return response.value_or (std::vector<float>());
    };

    auto playing = load (*types[0]);
    ASSERT_NE (playing, nullptr);

    const auto copy = archive.getSiblingFile ("sync-copy.tmp");
    ASSERT_TRUE (archive.copyFileTo (copy));
    ASSERT_EQ (::rename (copy.getFullPathName().toRawUTF8(), archive.getFullPathName().toRawUTF8()), 0);

    const auto heard = switchedResponse (*playing);
    auto fresh = load (*types[0]);
    ASSERT_NE (fresh, nullptr);
    const auto expected = switchedResponse (*fresh);

    ASSERT_FALSE (expected.empty());
    ASSERT_FALSE (heard.empty()) << "the switch to the replaced archive's cabinet was never heard";
    EXPECT_GT (largestDifference (expected, std::vector<float> (expected.size(), 0.0f)), 1.0e-3f);
    EXPECT_LT (largestDifference (heard, expected), 1.0e-6f);
}

int main (int argc, char** argv)
{
    // The child hosts must not keep the module loaded themselves, nor start the tests.
    const auto isUnloadingHost = argc == 2 && std::strcmp (argv[1], unloadingHostFlag) == 0;
    const auto isHangingStartHost = argc == 3 && std::strcmp (argv[1], hangingStartFlag) == 0;
    const auto isSharedArchiveHost = argc == 4 && std::strcmp (argv[1], sharedArchiveFlag) == 0;
    const auto isOpeningProjectHost = argc == 3 && std::strcmp (argv[1], openingProjectFlag) == 0;

    if (! isUnloadingHost && ! isHangingStartHost && ! isSharedArchiveHost && ! isOpeningProjectHost)
        ::testing::InitGoogleTest (&argc, argv);

    // The host unloads the plug-in, and the plug-in's JUCE unloads the X11 libraries it opened for
    // its editor; what stays in their globals would then look leaked to LeakSanitizer, which could
    // no longer even name the library. Keeping them loaded until the process ends keeps the report
    // to real leaks.
    for (auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                        "libXrender.so.1", "libXrandr.so.2", "libcurl.so", "libcurl.so.4", "libcurl-gnutls.so.4" })
        ::dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

    if (isUnloadingHost)
        return runUnloadingHost();

    if (isSharedArchiveHost)
        return runSharedArchiveHost (std::atoi (argv[2]), std::atoi (argv[3]));

    if (isOpeningProjectHost)
        return runOpeningProjectHost (std::strcmp (argv[2], "hanging") == 0);

    if (isHangingStartHost)
    {
        // Folders as the parent set them up; a read held for good ends with the process.
        const auto result = runHangingStartHost (std::strcmp (argv[2], "offline") == 0);
        std::fflush (nullptr);
        ::_exit (result);
    }

    ::dlopen (TARNWICK_VST3_BINARY, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

    TestFolders processFolders;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
