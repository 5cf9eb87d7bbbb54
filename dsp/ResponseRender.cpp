/*
 * Renders the stereo impulse response in a fixed chain: each slot is copied, trimmed, scaled and
 * cut, the two are mixed with pan and polarity into left and right, the shared tone filters run on
 * both channels, and an optional mid/side effect follows. The designs are heap objects made once
 * in the constructor and overwritten by value on each render. Filter states live in the cascades
 * and effectStates and carry over from render to render until reset(). designEffects runs only
 * when the effect mode changes or after a reset, and runEffects relies on it having run.
 */
#include "dsp/ResponseRender.h"
#include "dsp/EngineCurves.h"

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    // A flat design: a peak of gain factor 1 passes the signal unchanged.
    std::array<float, 6> flatDesign (double sampleRate, float frequency)
    {
        return Designs::makePeakFilter (sampleRate, frequency, 1.0f, 1.0f);
    }
}

bool RenderSettings::operator== (const RenderSettings& o) const noexcept
{
    // Compares the two-slot arrays element by element; floats are compared exactly, so any change,
    // however small, makes the settings differ.
    const auto same = [] (const auto& a, const auto& b) { return std::equal (std::begin (a), std::end (a), std::begin (b)); };

    return same (offsetSamples, o.offsetSamples) && same (volumeGain, o.volumeGain)
        && same (panPosition, o.panPosition) && same (lowCut, o.lowCut) && same (highCut, o.highCut)
        && same (polarity, o.polarity) && same (slotGain, o.slotGain) && same (mixWeight, o.mixWeight)
        && same (easyMode, o.easyMode) && same (easySliderPosition, o.easySliderPosition) && bassGain == o.bassGain
        && midGain == o.midGain && trebleGain == o.trebleGain && sweepGain == o.sweepGain
        && sweepFrequency == o.sweepFrequency && listenOn == o.listenOn && effectMode == o.effectMode;
}

//==============================================================================
ResponseRender::ResponseRender()
{
    for (auto& copy : slotCopies)
        copy.setSize (1, irLength);

    // Every design is second order from the start, so that a render only assigns new values.
    for (auto& slot : slotDesigns)
        for (auto& design : slot)
            design = new Coefficients (flatDesign (44100.0, 1000.0f));

    for (auto& design : toneDesigns)
        design = new Coefficients (flatDesign (44100.0, 1000.0f));

    // The 44100 Hz flat values are placeholders: designEffects overwrites them at irSampleRate
    // before runEffects first reads them, since effectsDesigned starts false.
    for (auto& design : effectDesigns)
        design = new Coefficients (flatDesign (44100.0, 1000.0f));
}

void ResponseRender::reset() noexcept
{
    slotFilterPasses.reset();
    toneFilterPasses.reset();

    for (auto& state : effectStates)
        state[0] = state[1] = 0.0f;

    // Forces designEffects on the next render that uses an effect, even when the mode is
    // unchanged.
    effectsDesigned = false;
}

std::array<float, 2> ResponseRender::render (const RenderSettings& s,
                                             const juce::AudioBuffer<float>& slot1,
                                             const juce::AudioBuffer<float>& slot2,
                                             juce::AudioBuffer<float>& destination,
                                             juce::AudioBuffer<float>& exportCopy)
{
    // Each slot must also hold at least irLength samples in channel 0, since the copy below reads
    // that many.
    jassert (destination.getNumChannels() == 2 && destination.getNumSamples() == irLength);

    juce::ScopedNoDenormals noDenormals;
    // q = 1/sqrt(2) ≈ 0.7071 gives the second-order low and high cuts a maximally flat
    // (Butterworth) response.
    const auto q = (float) (1.0 / juce::MathConstants<double>::sqrt2);
    const auto designable = [] (float frequency) { return EngineCurves::designableFrequency (frequency, irSampleRate); };
    const juce::AudioBuffer<float>* const slots[2] = { &slot1, &slot2 };

    for (int i = 0; i < 2; ++i)
    {
        auto& copy = slotCopies[i];
        copy.copyFrom (0, 0, *slots[i], 0, 0, irLength);

        if (s.easyMode[i])
            copy.applyGain (EngineCurves::easyModeTrim (s.easySliderPosition[i]));

        // The slot level, as a gain stage without a ramp applies it.
        juce::FloatVectorOperations::multiply (copy.getWritePointer (0), s.volumeGain[i], irLength);

        *slotDesigns[i][0] = Designs::makeHighPass (irSampleRate, designable (s.lowCut[i]), q);
        *slotDesigns[i][1] = Designs::makeLowPass (irSampleRate, designable (s.highCut[i]), q);
    }

    {
        float* const samples[2] = { slotCopies[0].getWritePointer (0), slotCopies[1].getWritePointer (0) };
        const Coefficients* const designs[2][2] = { { slotDesigns[0][0].get(), slotDesigns[0][1].get() },
                                                    { slotDesigns[1][0].get(), slotDesigns[1][1].get() } };
        slotFilterPasses.process (samples, designs, irLength);
    }

    // Peaks are taken after trim, level and cuts but before slot gain, mix weight, pan and
    // polarity, so those later settings never change them.
    const std::array<float, 2> peaks { slotCopies[0].getMagnitude (0, 0, irLength), slotCopies[1].getMagnitude (0, 0, irLength) };

    {
        const auto* one = slotCopies[0].getReadPointer (0);
        const auto* two = slotCopies[1].getReadPointer (0);
        auto* left = destination.getWritePointer (0);
        auto* right = destination.getWritePointer (1);
        const auto gain1 = s.slotGain[0], gain2 = s.slotGain[1];
        const auto weight1 = s.mixWeight[0], weight2 = s.mixWeight[1];
        const auto pan1 = s.panPosition[0], pan2 = s.panPosition[1];
        const auto polarity1 = s.polarity[0], polarity2 = s.polarity[1];

        for (int i = 0; i < irLength; ++i)
        {
            const auto u = one[i] * gain1 * weight1;
            const auto w = gain2 * two[i] * weight2;
            // A linear pan with a total of 2: left gets 1 - pan and right gets pan + 1. Pan -1
            // gives 2 and 0, pan 0 gives 1 and 1, and pan 1 gives 0 and 2; the defaults put slot 1
            // fully left and slot 2 fully right.
            left[i]  = polarity1 * (u * (2.0f - (pan1 + 1.0f))) + polarity2 * (w * (2.0f - (pan2 + 1.0f)));
            right[i] = polarity1 * (u * (pan1 + 1.0f)) + polarity2 * (w * (pan2 + 1.0f));
        }
    }

    *toneDesigns[0] = Designs::makePeakFilter (irSampleRate, designable (120.0f), 0.7f, s.bassGain);
    *toneDesigns[1] = Designs::makePeakFilter (irSampleRate, designable (950.0f), 0.84f, s.midGain);
    *toneDesigns[2] = Designs::makePeakFilter (irSampleRate, designable (4000.0f), 0.7f, s.trebleGain);
    *toneDesigns[3] = s.listenOn ? Designs::makeBandPass (irSampleRate, designable ((float) s.sweepFrequency), 25.0f)
                                 : Designs::makePeakFilter (irSampleRate, designable ((float) s.sweepFrequency), 8.9f, s.sweepGain);

    {
        float* const samples[2] = { destination.getWritePointer (0), destination.getWritePointer (1) };
        const Coefficients* const tone[4] = { toneDesigns[0].get(), toneDesigns[1].get(), toneDesigns[2].get(), toneDesigns[3].get() };
        // Both channels get the same four designs, so the tone section shapes left and right
        // alike.
        const Coefficients* const designs[2][4] = { { tone[0], tone[1], tone[2], tone[3] }, { tone[0], tone[1], tone[2], tone[3] } };
        toneFilterPasses.process (samples, designs, irLength);
    }

    // Any other effectMode, including 0, skips the effect and leaves its filter states as they
    // were.
    if (s.effectMode == 1 || s.effectMode == 2)
    {
        // Designs again only on a mode change or after reset; otherwise the designs from the last
        // call are reused.
        if (s.effectMode != designedEffectMode || ! effectsDesigned)
            designEffects (s.effectMode);

        runEffects (destination, s.effectMode);
    }

    // With avoidReallocating set, the existing storage is kept when it is already large enough;
    // its content is overwritten by the copy right after.
    exportCopy.setSize (1, irLength, false, false, true);
    exportCopy.copyFrom (0, 0, destination, 0, 0, irLength);

    // 0.25 is about -12 dB (20 log10 0.25 ≈ -12.04); neither the returned peaks nor exportCopy see
    // this scale.
    destination.applyGain (0.25f);
    return peaks;
}

void ResponseRender::designEffects (int effectMode)
{
    const auto designable = [] (float frequency) { return EngineCurves::designableFrequency (frequency, irSampleRate); };
    const auto peak = [&] (float frequency, float q, float factor) { return Designs::makePeakFilter (irSampleRate, designable (frequency), q, factor); };
    const auto flat = [&] (float frequency) { return flatDesign (irSampleRate, designable (frequency)); };
    // Binds names to the six elements in the order runEffects indexes them: 0 mid, 1 side, 2 and 3
    // left, 4 and 5 right.
    auto& [mid, side, left1, left2, right1, right2] = effectDesigns;

    // Mode 2 gives the left and right pairs flat designs; runEffects never runs them in that mode,
    // but they stay second order, so its order check on all six holds.
    if (effectMode == 1)
    {
        *mid    = peak (50.0f, 0.21f, 1.42f);
        *side   = Designs::makeHighPass (irSampleRate, designable (112.8f), 0.71f);
        *left1  = peak (304.19f, 0.7f, 0.794f);
        *left2  = peak (6118.3f, 0.6f, 1.4f);
        *right1 = peak (304.19f, 0.7f, 0.794f);
        *right2 = peak (6118.3f, 0.6f, 1.4f);
    }
    else
    {
        *mid    = peak (189.98f, 0.7f, 1.065f);
        *side   = Designs::makeLowShelf (irSampleRate, designable (541.1f), 1.6f, 1.32f);
        *left1  = flat (3000.0f);
        *left2  = flat (4000.0f);
        *right1 = flat (5000.0f);
        *right2 = flat (6000.0f);
    }

    designedEffectMode = effectMode;
    effectsDesigned = true;
}

void ResponseRender::runEffects (juce::AudioBuffer<float>& response, int effectMode)
{
    // The arithmetic of IIR::Filter::processSample, on copies of the designs and states kept in
    // registers for the whole pass.
    float c[numEffectFilters][5], st[numEffectFilters][2];

    // Copies each design's five normalized coefficients (b0, b1, b2, a1, a2) and its two state
    // values into locals, so the loop below touches no shared objects.
    for (int f = 0; f < numEffectFilters; ++f)
    {
        jassert (effectDesigns[f]->getFilterOrder() == 2);
        const auto* raw = effectDesigns[f]->getRawCoefficients();

        for (int k = 0; k < 5; ++k)
            c[f][k] = raw[k];

        st[f][0] = effectStates[f][0];
        st[f][1] = effectStates[f][1];
    }

    // Transposed direct form II: y = b0 x + s0, then s0 = b1 x - a1 y + s1 and s1 = b2 x - a2 y.
    const auto section = [] (const float* k, float* state, float x) noexcept
    {
        const auto y = (k[0] * x) + state[0];
        state[0] = (k[1] * x) - (k[3] * y) + state[1];
        state[1] = (k[2] * x) - (k[4] * y);
        return y;
    };

    auto* left = response.getWritePointer (0);
    auto* right = response.getWritePointer (1);
    const auto widening = effectMode == 1;

    for (int i = 0; i < irLength; ++i)
    {
        auto l = left[i], r = right[i];

        if (widening)
        {
            l = section (c[3], st[3], section (c[2], st[2], l));
            r = section (c[5], st[5], section (c[4], st[4], r));
        }

        // Mid is the filtered sum and side the filtered difference; halving their sum and their
        // difference undoes the encoding. With flat filters, l = 1 and r = 0 give m = 1 and d = 1,
        // so left = 1 and right = 0.
        const auto m = section (c[0], st[0], r + l);
        const auto d = section (c[1], st[1], l - r);
        left[i] = (d + m) * 0.5f;
        right[i] = (m - d) * 0.5f;
    }

    // Stores the states back, so the next render's effect pass continues from where this one
    // stopped.
    for (int f = 0; f < numEffectFilters; ++f)
    {
        effectStates[f][0] = st[f][0];
        effectStates[f][1] = st[f][1];
    }
}
