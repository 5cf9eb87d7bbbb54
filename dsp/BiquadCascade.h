#pragma once

#include <juce_dsp/juce_dsp.h>

//==============================================================================
/** Runs several independent chains of second-order sections over whole buffers, with the
    arithmetic of juce::dsp::IIR::Filter (transposed direct form II on the normalised
    coefficients b0 b1 b2 a1 a2, state snapped to zero after each pass), so its results equal a
    ProcessorDuplicator of those filters to the bit.

    A single recursion is bound by the latency of its previous sample; advancing every chain and
    every stage within one sample lets those latencies overlap, which makes the render's filter
    passes several times faster than running one filter over one channel at a time.

    Holds only the filter states; the coefficients stay with the caller. Whoever owns it keeps it
    to one thread at a time.
*/
template <size_t numChains, size_t numStages>
class BiquadCascade
{
public:
    /** Clears every state. */
    void reset() noexcept
    {
        for (auto& chain : state)
            for (auto& stage : chain)
                stage[0] = stage[1] = 0.0f;
    }

    /** Filters each chain's samples in place: chain c runs stage 0 to numStages - 1 over
        samples[c], stage s with coefficients[c][s] (each a juce IIR coefficient set of order 2). */
    void process (float* const (&samples)[numChains],
                  const juce::dsp::IIR::Coefficients<float>* const (&coefficients)[numChains][numStages],
                  int numSamples) noexcept
    {
        float c[numChains][numStages][5];

        for (size_t ch = 0; ch < numChains; ++ch)
            for (size_t s = 0; s < numStages; ++s)
            {
                jassert (coefficients[ch][s]->getFilterOrder() == 2);
                const auto* raw = coefficients[ch][s]->getRawCoefficients();

                for (size_t k = 0; k < 5; ++k)
                    c[ch][s][k] = raw[k];
            }

        float lv[numChains][numStages][2];

        for (size_t ch = 0; ch < numChains; ++ch)
            for (size_t s = 0; s < numStages; ++s)
                lv[ch][s][0] = state[ch][s][0], lv[ch][s][1] = state[ch][s][1];

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t ch = 0; ch < numChains; ++ch)
            {
                auto input = samples[ch][i];

                for (size_t s = 0; s < numStages; ++s)
                {
                    const auto* k = c[ch][s];
                    auto* l = lv[ch][s];
                    const auto output = (input * k[0]) + l[0];
                    l[0] = (input * k[1]) - (output * k[3]) + l[1];
                    l[1] = (input * k[2]) - (output * k[4]);
                    input = output;
                }

                samples[ch][i] = input;
            }
        }

        for (size_t ch = 0; ch < numChains; ++ch)
            for (size_t s = 0; s < numStages; ++s)
            {
                juce::dsp::util::snapToZero (lv[ch][s][0]);
                juce::dsp::util::snapToZero (lv[ch][s][1]);
                state[ch][s][0] = lv[ch][s][0];
                state[ch][s][1] = lv[ch][s][1];
            }
    }

private:
    float state[numChains][numStages][2] {};
};
