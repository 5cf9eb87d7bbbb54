/*
 * Maps integer parameter values to engine quantities: sample offsets, linear gains, pan positions,
 * filter corners and peak gain factors. The tone and sweep curves first scale the value by a
 * per-bracket factor, which factorFor picks from a table through bracketOf, and then apply a
 * linear map. Every function is stateless, so no call order is needed.
 */
#include "dsp/EngineCurves.h"
#include "dsp/LevelCurves.h"

#include <cmath>

namespace EngineCurves
{
namespace
{
    // Brackets of five values each: index 0 holds n up to 5, index 1 holds 6 to 10, and so on.
    int bracketOf (int n) noexcept
    {
        // n of 5 or less (zero and negatives too) gives 0, 6..10 gives 1, and 11 gives 2.
        return n <= 5 ? 0 : (n - 1) / 5;
    }

    constexpr float cutStretchFactors[]   = { 1.2641f, 1.2166f, 1.1868f, 1.1571f, 1.1285f,
                                              1.1f, 1.0777f, 1.0555f, 1.0277f };
    constexpr float boostStretchFactors[] = { 0.735f, 0.783f, 0.813f, 0.842f, 0.871f,
                                              0.9f, 0.933f, 0.944f, 0.972f };
    constexpr float sweepGainFactors[]    = { 1.7333f, 1.6f, 1.55f, 1.5f, 1.4666f, 1.4333f, 1.3916f,
                                              1.35f, 1.315f, 1.28f, 1.2641f, 1.2166f, 1.1868f,
                                              1.1571f, 1.1285f, 1.1f, 1.0777f, 1.0555f, 1.0277f };

    template <size_t size>
    float factorFor (const float (&factors)[size], int n) noexcept
    {
        const auto bracket = bracketOf (n);
        // Brackets past the table's end give 1, so cutStretchFactors, with nine entries, leaves
        // any n above 45 unscaled.
        return bracket < (int) size ? factors[bracket] : 1.0f;
    }

    // Held this far below half the rate, a biquad's poles stay clear of the unit circle in single
    // precision.
    constexpr double highestCornerRatio = 0.49;
}

int offsetSamples (int offsetValue) noexcept
{
    // Truncates toward zero: 100 gives 10 × 4.4 = 44, and 55 gives 24.2, which becomes 24.
    return (int) ((double) ((float) offsetValue / 10.0f) * 4.4);
}

float slotVolumeGain (int volumeValue) noexcept
{
    return decibelsToGain (volumeCurveDecibels (volumeValue));
}

float panPosition (int panValue) noexcept        { return (float) panValue / 50.0f; }
float mixWeight2 (int mixValue) noexcept         { return (float) mixValue / 100.0f; }
float polarity (int phaseValue) noexcept         { return phaseValue == 1 ? -1.0f : 1.0f; }
// 0 gives 2000 Hz and 100 gives 4000 Hz.
double sweepFrequency (int freqValue) noexcept   { return (double) ((float) (freqValue + 100) * 20.0f); }

float panPosition (int panValue, unsigned int numOutputChannels) noexcept
{
    return numOutputChannels == 2 ? panPosition (panValue) : 0.0f;
}

float lowCutFrequency (int lowCutValue) noexcept
{
    // Exponential map: 0 gives 20 Hz, 100 gives 250 × 20 = 5000 Hz, and 50 gives about 316 Hz.
    return std::exp (std::log (250.0f) * (float) lowCutValue / 100.0f) * 20.0f;
}

float highCutFrequency (int highCutValue) noexcept
{
    return std::exp (std::log (40.0f) * (float) highCutValue / 100.0f) * 500.0f;
}

float cutStretch (int n) noexcept    { return (float) n * factorFor (cutStretchFactors, n); }
float boostStretch (int n) noexcept  { return (float) n * factorFor (boostStretchFactors, n); }

float toneGainFactor (int toneValue) noexcept
{
    // A value of 0 gives n = 50, which falls in bracket 9, past the table, so the stretch is 50
    // and the factor is 0.563.
    if (toneValue < 50)
        return (50.0f - cutStretch (50 - toneValue)) * 0.00874f + 0.563f;

    if (toneValue == 50)
        return 1.0f;

    // 100 gives 50 × 1 × 0.01546 + 1 = 1.773.
    return boostStretch (toneValue - 50) * 0.01546f + 1.0f;
}

float sweepGainFactor (int gainValue) noexcept
{
    if (gainValue <= 0)
        return 1.0f;

    // 100 falls in bracket 19, past the table's 19 entries, so x is 100 and the result is 0.316.
    const auto x = (float) gainValue * factorFor (sweepGainFactors, gainValue);
    return (100.0f - x) * 0.00684f + 0.316f;
}

float easyModeTrim (int sliderPosition) noexcept
{
    // Position 5 gives 1, 0 gives 0.8 and 10 gives 1.2.
    return (float) (1.0 + 0.04 * (double) (sliderPosition - 5));
}

int effectMode (unsigned int numOutputChannels, bool wowfxOn, bool magicOn) noexcept
{
    if (numOutputChannels != 2)
        return 0;

    // When both switches are on, "wowfx" wins.
    return wowfxOn ? 1 : (magicOn ? 2 : 0);
}

float designableFrequency (float frequency, double sampleRate) noexcept
{
    // At 48000 Hz, corners are held below 23520 Hz.
    const auto highest = (float) (sampleRate * highestCornerRatio);
    return frequency < highest ? frequency : highest;
}
}
