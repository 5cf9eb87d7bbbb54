/*
 * Runs two channels of noise through high-pass, peak and low-pass biquads, once with JUCE's IIR
 * filters (one chain per channel) and once with BiquadCascade given the same coefficients. Neither
 * is reset between the three passes, so state carried across calls must match as well, and every
 * sample must be bit-identical.
 */
#include "dsp/BiquadCascade.h"

#include <gtest/gtest.h>

// The render's filter passes must sound exactly like JUCE's filters over the same designs,
// including the state carried from one pass to the next.
TEST (BiquadCascade, EqualsJuceFiltersToTheBit)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const Coefficients::Ptr designs[3] = { Coefficients::makeHighPass (44100.0, 35.0f, 0.7071f),
                                           Coefficients::makePeakFilter (44100.0, 950.0f, 0.84f, 1.4f),
                                           Coefficients::makeLowPass (44100.0, 9000.0f, 0.7071f) };

    juce::dsp::IIR::Filter<float> reference[2][3];

    for (auto& chain : reference)
        for (int s = 0; s < 3; ++s)
        {
            chain[s].coefficients = designs[s];
            // Reset only before the first pass; each later pass starts from the state the previous
            // one left.
            chain[s].reset();
        }

    BiquadCascade<2, 3> cascade;
    // Both channels get the three designs in the reference chains' order.
    const Coefficients* const perChain[2][3] = { { designs[0].get(), designs[1].get(), designs[2].get() },
                                                 { designs[0].get(), designs[1].get(), designs[2].get() } };
    juce::Random random (5);

    for (int pass = 0; pass < 3; ++pass)
    {
        juce::AudioBuffer<float> expected (2, 700), actual (2, 700);

        // 300 samples of noise in -0.5 to 0.5, then 400 zeros, so the filters' ringing tails are
        // compared too.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 700; ++i)
                expected.setSample (ch, i, i < 300 ? random.nextFloat() - 0.5f : 0.0f);

        actual.makeCopyOf (expected);

        for (int ch = 0; ch < 2; ++ch)
        {
            juce::dsp::AudioBlock<float> block (expected);
            auto channel = block.getSingleChannelBlock ((size_t) ch);

            for (auto& filter : reference[ch])
                filter.process (juce::dsp::ProcessContextReplacing<float> (channel));
        }

        float* const samples[2] = { actual.getWritePointer (0), actual.getWritePointer (1) };
        cascade.process (samples, perChain, 700);

        // ASSERT_EQ on floats demands exact equality, with no tolerance.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "pass " << pass << ", channel " << ch << ", sample " << i;
    }
}
