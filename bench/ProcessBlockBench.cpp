#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// The processor's own audio road at 48000 Hz, stereo, with no impulse-response library installed:
// the base line that the convolution's cost is measured against.
static void BM_ProcessBlockWithoutLibrary (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFolders folders;
    PluginAudioProcessor processor;

    const auto blockSize = (int) state.range (0);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (BM_ProcessBlockWithoutLibrary)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
