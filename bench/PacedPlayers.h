#pragma once

#include "EngineBenchRig.h"

#include <functional>

//==============================================================================
/** Processors that hear the same stereo noise at real-time pace, block by block, each into an
    output of its own: one under test and references that had other settings from the start. A
    benchmark compares their outputs block by block to see when the one under test sounds like
    which reference.
*/
class PacedPlayers
{
public:
    using Clock = std::chrono::steady_clock;

    /** The noise: independent in the two channels, or one noise in both, as a mono source such as
        a guitar on a stereo track plays. */
    enum class Noise { stereo, monoInBothChannels };

    PacedPlayers (std::vector<PluginAudioProcessor*> processorsToPlay, int blockSize, Noise noiseToPlay = Noise::stereo)
        : processors (std::move (processorsToPlay)), noise (noiseToPlay), clock (blockSize, sampleRate), input (2, blockSize)
    {
        for (size_t i = 0; i < processors.size(); ++i)
            outputs.emplace_back (2, blockSize);
    }

    /** Waits until the next block is due and plays it: fresh noise into every processor, the first
        one (the one under test) first, right after whatever the host delivers with the block. */
    void playBlock (const std::function<void()>& deliveredWithBlock = {})
    {
        clock.waitForNextBlock();
        EngineBenchRig::fillNoise (input, random);

        if (noise == Noise::monoInBothChannels)
            input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());

        if (deliveredWithBlock)
            deliveredWithBlock();

        for (size_t i = 0; i < processors.size(); ++i)
        {
            outputs[i].makeCopyOf (input, true);
            processors[i]->processBlock (outputs[i], midi);

            if (i == 0)
                firstBlockEnd = Clock::now();
        }
    }

    const juce::AudioBuffer<float>& output (size_t index) const { return outputs[index]; }

    /** When the processor under test returned the last block. */
    Clock::time_point lastBlockEnd() const noexcept { return firstBlockEnd; }

    /** How late the latest block started, in milliseconds: a loaded machine wakes the pacing late. */
    double worstLatenessMs() const noexcept { return clock.worstLatenessMs(); }

    static constexpr double sampleRate = 48000.0;

private:
    std::vector<PluginAudioProcessor*> processors;
    Noise noise;
    EngineBenchRig::BlockClock clock;
    juce::AudioBuffer<float> input;
    std::vector<juce::AudioBuffer<float>> outputs;
    juce::MidiBuffer midi;
    juce::Random random { 1 };
    Clock::time_point firstBlockEnd = Clock::now();
};

//==============================================================================
namespace BlockMeasures
{
    /** The RMS over both channels of a, or of a minus b. */
    inline double stereoRms (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* b = nullptr)
    {
        double sum = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto d = (double) a.getSample (channel, i) - (b != nullptr ? (double) b->getSample (channel, i) : 0.0);
                sum += d * d;
            }
        }

        return std::sqrt (sum / (2.0 * a.getNumSamples()));
    }

    /** The RMS of the mono sum (left plus right) of a minus that of b. */
    inline double monoDifferenceRms (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double sum = 0.0;

        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto d = ((double) a.getSample (0, i) + (double) a.getSample (1, i))
                         - ((double) b.getSample (0, i) + (double) b.getSample (1, i));
            sum += d * d;
        }

        return std::sqrt (sum / a.getNumSamples());
    }
}
