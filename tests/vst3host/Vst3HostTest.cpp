#include "common/TestFolders.h"

#include "common/EditReports.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <csignal>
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

    int unloadingHostFails (UnloadingHostFailure failure, const char* what)
    {
        std::cerr << "unloading host: " << what << "\n";
        return failure;
    }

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

    int hangingStartFails (HangingStartFailure failure, const char* what)
    {
        std::cerr << "hanging-start host: " << what << "\n";
        return failure;
    }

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
        const auto preloads = juce::SystemStats::getEnvironmentVariable ("LD_PRELOAD", {});

        juce::StringPairArray variables;
        variables.set ("LD_PRELOAD", juce::StringArray { TARNWICK_SLOW_READ_PRELOAD, preloads }.joinIntoString (":").trimCharactersAtEnd (":"));
        variables.set ("ASAN_OPTIONS", juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":verify_asan_link_order=0");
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
        const auto preloads = juce::SystemStats::getEnvironmentVariable ("LD_PRELOAD", {});

        juce::StringPairArray variables;
        variables.set ("LD_PRELOAD", juce::StringArray { TARNWICK_SLOW_READ_PRELOAD, preloads }.joinIntoString (":").trimCharactersAtEnd (":"));
        variables.set ("ASAN_OPTIONS", juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":verify_asan_link_order=0:detect_leaks=0");
        variables.set ("TARNWICK_SLOW_READ_FILE", slowArchive);
        variables.set ("TARNWICK_SLOW_READ_MS", juce::String (run.heldMs));
        variables.set ("TARNWICK_SLOW_READ_BEGUN", begun.getFullPathName());

        const auto status = runChildHostProcess (variables, { hangingStartFlag, run.mode });
        ASSERT_TRUE (status.has_value()) << "the hanging-start host could not be started";
        EXPECT_EQ (describeWaitStatus (*status).toStdString(), "exited with 0") << run.mode << ", read held " << run.heldMs << " ms";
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

    if (! isUnloadingHost && ! isHangingStartHost)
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
