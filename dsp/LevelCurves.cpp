/*
 * Maps a 0..100 volume value to decibels along two exponential branches, decibels to lit meter
 * segments by fixed thresholds, and decibels to linear gain.
 */
#include "dsp/LevelCurves.h"

#include <cmath>

float volumeCurveDecibels (int v) noexcept
{
    // At 0, 1 - 51^1 gives -50 dB; at 49, 1 - 51^(2/51) gives about -0.17 dB.
    if (v < 50)
        return 1.0f - std::pow (51.0f, (float) (51 - v) / 51.0f);

    if (v == 50)
        return 0.0f;

    // At 100, 0.1 * 60^1 gives +6 dB.
    return 0.1f * std::pow (60.0f, (float) (v - 50) / 50.0f);
}

int decibelsToMeterSegments (float decibels) noexcept
{
    static constexpr float thresholds[] = { -60.0f, -50.0f, -40.0f, -30.0f, -24.0f, -18.0f,
                                            -12.0f, -6.0f, -3.0f, 0.0f, 3.0f };
    int lit = 0;

    for (auto threshold : thresholds)
    {
        // A level of -20 dB passes the first four thresholds, so four segments light.
        if (decibels < threshold)
            return lit;

        ++lit;
    }

    return lit;
}

float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}
