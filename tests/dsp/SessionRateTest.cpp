#include "dsp/EngineCurves.h"
#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    constexpr double sessionRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

    /** Archives for the two default slots whose entries are one-sample impulses, so that what a
        render does to them is its filters alone. */
    void writeImpulseArchives (const juce::File& folder)
    {
        for (auto cabinet : { defaultCabinet1, defaultCabinet2 })
        {
            IrArchiveWriter::Microphone first, second;
            first.name = CabinetTables::microphoneName (0);
            second.name = CabinetTables::microphoneName (8);
            writeKnownArchive (folder, cabinet, { first, second });
        }
    }

    /** A fresh processor rendering offline at the rate, with the parameters set before it plays. */
    std::unique_ptr<PluginAudioProcessor> processorAt (double sampleRate, const std::vector<std::pair<juce::String, float>>& settings,
                                                       int blockSize)
    {
        auto processor = std::make_unique<PluginAudioProcessor>();

        for (const auto& [id, value] : settings)
            setParameter (*processor, id, value);

        processor->setNonRealtime (true);
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }

    /** The frequency at which the processor's left channel is loudest: white noise goes in for half
        of a stretch and silence for the rest, so that the whole output of the noise is in the
        stretch, and the transfer |Y / X| is scanned over one FFT of it, finer than 1 Hz. */
    double loudestFrequency (PluginAudioProcessor& processor, double sampleRate)
    {
        const auto order = (int) std::ceil (std::log2 (sampleRate));
        const auto size = 1 << order;
        constexpr int blockSize = 1024;

        std::vector<float> input ((size_t) (2 * size), 0.0f), output ((size_t) (2 * size), 0.0f);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int start = 0; start < size; start += blockSize)
        {
            block.clear();

            if (start < size / 2)
                fillWithNoise (block, random, 0.5f);

            std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, input.begin() + start);
            processor.processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, output.begin() + start);
        }

        juce::dsp::FFT fft (order);
        fft.performRealOnlyForwardTransform (input.data(), true);
        fft.performRealOnlyForwardTransform (output.data(), true);

        const auto binWidth = sampleRate / size;
        int loudest = 0;
        double loudestGain = -1.0;

        for (auto bin = (int) (200.0 / binWidth); bin < (int) (12000.0 / binWidth); ++bin)
        {
            const auto in = std::hypot ((double) input[(size_t) (2 * bin)], (double) input[(size_t) (2 * bin + 1)]);
            const auto out = std::hypot ((double) output[(size_t) (2 * bin)], (double) output[(size_t) (2 * bin + 1)]);
            const auto gain = in > 0.0 ? out / in : 0.0;

            if (gain > loudestGain)
            {
                loudestGain = gain;
                loudest = bin;
            }
        }

        return loudest * binWidth;
    }
}

// The response is rendered at 48000 Hz and only then resampled to the session's rate, so every
// filter of the render is designed at 48000 Hz: a knob sounds as it reads at every rate.
TEST (SessionRate, TheListenedBandSitsAtItsFrequencyAtEveryRate)
{
    Rig rig (writeImpulseArchives);
    const auto freqValue = 50.0f;
    const auto expected = EngineCurves::sweepFrequency ((int) freqValue);
    ASSERT_EQ (expected, 3000.0);

    for (const auto rate : sessionRates)
    {
        auto processor = processorAt (rate, { { "listen", 1.0f }, { "freq", freqValue } }, 1024);
        const auto peak = loudestFrequency (*processor, rate);
        EXPECT_NEAR (peak, expected, 0.01 * expected) << rate << " Hz";
    }
}

TEST (SessionRate, TheExportedResponseIsTheSameAtEveryRate)
{
    Rig rig;
    const std::vector<std::pair<juce::String, float>> settings { { "lowcut1", 60.0f }, { "highcut2", 30.0f }, { "bass", 80.0f },
                                                                 { "mid", 20.0f }, { "treble", 70.0f }, { "gain", 60.0f },
                                                                 { "freq", 80.0f }, { "wowfx", 1.0f } };
    juce::AudioBuffer<float> reference;
    ASSERT_EQ (processorAt (48000.0, settings, 512)->dspEngine->copyExportImpulseResponse (reference), DSPmain::ExportCopy::copied);
    ASSERT_GT (reference.getMagnitude (0, 0, DSPmain::irLength), 1.0e-2f);

    for (const auto rate : sessionRates)
    {
        juce::AudioBuffer<float> exported;
        ASSERT_EQ (processorAt (rate, settings, 512)->dspEngine->copyExportImpulseResponse (exported), DSPmain::ExportCopy::copied);
        EXPECT_LE (maxDifference (exported, 0, reference, 0, DSPmain::irLength), 1.0e-6f) << rate << " Hz";
    }

    // The highest corner a knob reaches is designed as it reads at the response's rate.
    EXPECT_EQ (EngineCurves::designableFrequency (EngineCurves::highCutFrequency (100), DSPmain::irSampleRate),
               EngineCurves::highCutFrequency (100));
}
