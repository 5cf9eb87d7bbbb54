#include "dsp/AudioBlockScope.h"
#include "dsp/DSPmain.h"
#include "dsp/ParameterIds.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
    float peakToDecibels (float magnitude) noexcept
    {
        return magnitude > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (magnitude)) : -100.0f;
    }
}

float PluginAudioProcessor::volumeToDecibels() const
{
    return volumeCurveDecibels ((int) volumeParameter->load());
}

void PluginAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ParameterIds::volume)
        outputGainTarget.store (decibelsToGain (volumeToDecibels()));
}

//==============================================================================
void PluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    blockSize = samplesPerBlock;

    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) samplesPerBlock, (juce::uint32) channels };

    // The buffers are as wide as the wider bus, but only a stereo output hears the pan and the
    // stereo effects: a stereo input into a mono output still has two-channel buffers.
    if (dspEngine != nullptr)
        dspEngine->prepare (spec, (juce::uint32) getTotalNumOutputChannels(), isNonRealtime());

    outputGain.prepare (spec);
    outputGainTarget.store (decibelsToGain (volumeToDecibels()));
    outputGain.setGainLinear (outputGainTarget.load());

    playbackPrepared.exchange (true);
}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Read once, so that the offline step and the block agree on whether the engine runs.
    const auto powerOn = powerParameter->load() != 0.0f;
    const auto engineRuns = dspEngine != nullptr && powerOn && buffer.getNumChannels() <= 2 && buffer.getNumSamples() > 0;

    // A host rendering offline waits for the block anyway, and an export must not depend on how
    // fast the engine's worker happened to be.
    if (isNonRealtime() && engineRuns)
        dspEngine->catchUpBeforeOfflineBlock (buffer.getNumSamples());

    // Whatever this thread does until the block ends (parameter changes above all) is the audio
    // thread's: the engine leaves the heavy part of it to its worker. A block of another size than
    // the prepared one is no reason to prepare again: the engine runs a larger one in sub-blocks.
    const AudioBlockScope audioBlock;
    const auto numSamples = buffer.getNumSamples();

    juce::ScopedNoDenormals noDenormals;

    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();

    for (auto channel = totalIn; channel < totalOut && channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // A mono output of a stereo input hears both of its channels, power on or off: the host takes
    // only the first channel of the buffer. Their average keeps a centred source at its level.
    if (totalIn == 2 && totalOut == 1 && numSamples > 0 && buffer.getNumChannels() >= 2)
    {
        buffer.addFrom (0, 0, buffer, 1, 0, numSamples);
        buffer.applyGain (0, 0, numSamples, 0.5f);
    }

    if (! powerOn)
    {
        slot1LevelDb.store (-100.0f);
        slot2LevelDb.store (-100.0f);
        outputLevelLeftDb.store (-100.0f);
        outputLevelRightDb.store (-100.0f);
        return;
    }

    if (totalIn == 1 && totalOut == 2 && numSamples > 0 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    if (buffer.getNumChannels() > 0)
        inputPeak.store (buffer.getMagnitude (0, 0, numSamples));

    if (engineRuns)
        dspEngine->processBlock (buffer);

    outputGain.setGainLinear (outputGainTarget.load());
    juce::dsp::AudioBlock<float> block (buffer);
    outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

    outputLevelLeftDb.store (buffer.getNumChannels() > 0 ? peakToDecibels (buffer.getMagnitude (0, 0, numSamples)) : -100.0f);
    outputLevelRightDb.store (totalOut >= 2 && buffer.getNumChannels() >= 2
                                  ? peakToDecibels (buffer.getMagnitude (1, 0, numSamples))
                                  : -100.0f);
}
