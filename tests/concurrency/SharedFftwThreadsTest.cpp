#include "dsp/EngineRig.h"

#include <fftw3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <random>
#include <thread>
#include <vector>

using namespace EngineRig;

namespace
{
    /** The host's side of a process that shares libfftw3f with the plug-in: one thread making,
        running and destroying plans of its own, as a host's analysers and convolutions do,
        without any lock of ours. Small sizes are also planned with FFTW_MEASURE, which keeps the
        planner busy for longer.
    */
    class ForeignPlanner
    {
    public:
        ForeignPlanner() : thread ([this] { run(); }) {}

        ~ForeignPlanner() { stop(); }

        void stop()
        {
            keepPlanning = false;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> plansMade { 0 }, plansRefused { 0 }, wrongTransforms { 0 };

    private:
        void run()
        {
            // Powers of two as the convolutions use, sizes hosts pick for analysis, and a prime,
            // which FFTW plans through another transform of its own.
            static constexpr int estimateSizes[] = { 64, 128, 256, 480, 512, 1000, 1024, 2048, 3000, 4096, 8192, 16384 };
            static constexpr int measureSizes[] = { 16, 32, 48, 64, 97, 128 };
            constexpr int largest = 16384;

            std::vector<float> real ((size_t) largest + 2);
            std::vector<float> complexIn (2 * (size_t) largest), complexOut (2 * (size_t) largest);
            auto* in = reinterpret_cast<fftwf_complex*> (complexIn.data());
            auto* out = reinterpret_cast<fftwf_complex*> (complexOut.data());

            for (int round = 0; keepPlanning.load(); ++round)
            {
                const auto measured = round % 4 == 3;
                const auto size = measured ? measureSizes[(size_t) round % std::size (measureSizes)]
                                           : estimateSizes[(size_t) round % std::size (estimateSizes)];
                const auto flags = measured ? FFTW_MEASURE : FFTW_ESTIMATE;

                auto* forward = fftwf_plan_dft_r2c_1d (size, real.data(), out, flags);
                auto* inverse = fftwf_plan_dft_c2r_1d (size, in, real.data(), flags);
                auto* complex = fftwf_plan_dft_1d (size, in, out, FFTW_FORWARD, flags);

                for (auto* plan : { forward, inverse, complex })
                {
                    if (plan != nullptr)
                        ++plansMade;
                    else
                        ++plansRefused;
                }

                // A unit impulse has a flat spectrum: a plan the planner got wrong shows here.
                if (forward != nullptr)
                {
                    std::fill (real.begin(), real.end(), 0.0f);
                    real[0] = 1.0f;
                    fftwf_execute (forward);

                    for (int bin = 0; bin <= size / 2; ++bin)
                        if (std::abs (out[bin][0] - 1.0f) > 1.0e-4f || std::abs (out[bin][1]) > 1.0e-4f)
                        {
                            ++wrongTransforms;
                            break;
                        }
                }

                for (auto* plan : { forward, inverse, complex })
                    if (plan != nullptr)
                        fftwf_destroy_plan (plan);
            }
        }

        std::atomic<bool> keepPlanning { true };
        std::thread thread;
    };

    /** One instance in the host: its audio thread plays blocks until told to stop. */
    class Playing
    {
    public:
        explicit Playing (PluginAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

        ~Playing() { stop(); }

        void stop()
        {
            playing = false;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<bool> outputFinite { true };

    private:
        void run()
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (7);

            while (playing.load())
            {
                fillWithNoise (block, random, 0.1f);

                processor.processBlock (block, midi);

                if (! allFinite (block))
                    outputFinite = false;
            }
        }

        PluginAudioProcessor& processor;
        std::atomic<bool> playing { true };
        std::thread thread;
    };

    /** Waits until everything a change asked for has been handed to the convolution, whose
        loader thread then builds an engine for it. */
    bool waitUntilHandedOver (DSPmain& engine)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);

        while (engine.hasWorkOwed())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            engine.waitForIdle (1000);
            std::this_thread::yield();
        }

        return true;
    }

    /** FFTW's accumulated wisdom, which grows with every new problem the planner solves. */
    std::string fftwWisdom()
    {
        auto* text = fftwf_export_wisdom_to_string();
        std::string wisdom (text != nullptr ? text : "");
        std::free (text);
        return wisdom;
    }
}

//==============================================================================
// The engine's thread-safe planner only protects JUCE's FFTs when JUCE plans on the very library
// instance the program links: JUCE opens libfftw3f by its development name at run time, and a
// second copy (a static one, another version) would have a planner of its own, unprotected.
TEST (SharedFftw, JucesFftPlansOnTheLibraryThisProgramLinks)
{
    auto* opened = ::dlopen ("libfftw3f.so", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (opened, nullptr) << "JUCE's FFT cannot open FFTW: " << ::dlerror();

    // Where the planner hooks are that libfftw3f_threads installs (it finds them as the program
    // does), and where they are in the library that JUCE opens.
    Dl_info linked {}, juces {};
    ASSERT_NE (::dladdr (::dlsym (RTLD_DEFAULT, "fftwf_set_planner_hooks"), &linked), 0);
    ASSERT_NE (::dladdr (::dlsym (opened, "fftwf_set_planner_hooks"), &juces), 0);
    EXPECT_EQ (linked.dli_fbase, juces.dli_fbase) << linked.dli_fname << " and " << juces.dli_fname;
    ::dlclose (opened);

    // And JUCE does pick FFTW: planning a size that nothing planned before adds to FFTW's wisdom.
    const auto before = fftwWisdom();
    {
        juce::dsp::FFT fft (18);
    }
    EXPECT_NE (fftwWisdom(), before);
}

// A host planning FFTs of its own on the same libfftw3f while two instances, both under automation
// of a tone control and a microphone position, build convolution engines for every new response:
// no plan may be refused or wrong on either side, nothing may crash (under AddressSanitizer a
// corrupted planner shows as a heap error), and each instance plays what its settings render.
TEST (SharedFftw, HostPlanningBesideTwoInstancesUnderAutomation)
{
    TestFolders folders;
    writeDefaultSlotArchives (folders.irFolder());

    PluginAudioProcessor first, second;
    PluginAudioProcessor* const instances[] = { &first, &second };

    for (auto* processor : instances)
        processor->prepareToPlay (48000.0, 256);

    ForeignPlanner planner;
    Playing playingFirst (first), playingSecond (second);

    constexpr int changesPerInstance = 60;
    std::atomic<int> handedOver { 0 };

    auto automate = [&handedOver] (PluginAudioProcessor& processor, unsigned int seed)
    {
        std::mt19937 random (seed);

        for (int i = 0; i < changesPerInstance; ++i)
        {
            setByHost (processor, "bass", (float) (random() % 101));

            if (i % 3 == 0)
                setByHost (processor, "micAimX1", (float) ((int) (random() % 13) - 6));

            if (waitUntilHandedOver (*processor.dspEngine))
                ++handedOver;
        }
    };

    std::thread hostFirst (automate, std::ref (first), 5u), hostSecond (automate, std::ref (second), 29u);
    hostFirst.join();
    hostSecond.join();

    planner.stop();
    playingFirst.stop();
    playingSecond.stop();

    EXPECT_EQ (handedOver.load(), 2 * changesPerInstance);
    EXPECT_GT (planner.plansMade.load(), 0);
    EXPECT_EQ (planner.plansRefused.load(), 0);
    EXPECT_EQ (planner.wrongTransforms.load(), 0);
    EXPECT_TRUE (playingFirst.outputFinite.load());
    EXPECT_TRUE (playingSecond.outputFinite.load());

    for (auto* processor : instances)
    {
        ASSERT_TRUE (processor->dspEngine->waitForIdle());
        const auto expected = freshRender (*processor);
        EXPECT_LT (worstDifferenceAfterSettling (*processor, expected, 2, 256, 400, 1.0e-4f), 1.0e-4f);
    }
}
