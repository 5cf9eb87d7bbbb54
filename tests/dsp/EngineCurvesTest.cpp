/*
 * Checks the EngineCurves mappings from parameter values to sample offsets, corner frequencies,
 * gain factors, pan, weights, effect modes and filter limits against reference numbers. Most tests
 * walk a table of cases and report the failing input through the streamed message.
 */
#include "dsp/EngineCurves.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

using namespace EngineCurves;

namespace
{
    struct IntCase { int value; int expected; };
    // A tolerance of 0 demands an exact match, as at the curves' unity points.
    struct FloatCase { int value; float expected; float tolerance; };
}

TEST (EngineCurves, OffsetInSamples)
{
    // The offsets rise by roughly 0.44 samples per step, and 99 must give 43, not 44.
    for (auto c : { IntCase { 0, 0 }, IntCase { 3, 1 }, IntCase { 5, 2 }, IntCase { 10, 4 },
                    IntCase { 50, 22 }, IntCase { 99, 43 }, IntCase { 100, 44 } })
        EXPECT_EQ (offsetSamples (c.value), c.expected) << "offset " << c.value;
}

TEST (EngineCurves, CutCorners)
{
    // The midpoint is the geometric mean of the ends, so the corner sweeps on a log scale: sqrt(20
    // x 5000) = 316.2278 Hz.
    for (auto c : { FloatCase { 0, 20.0f, 1.0e-4f }, FloatCase { 50, 316.2278f, 0.01f }, FloatCase { 100, 5000.0f, 0.01f } })
        EXPECT_NEAR (lowCutFrequency (c.value), c.expected, c.tolerance) << "lowcut " << c.value;

    // Same log sweep: sqrt(500 x 20000) = 3162.278 Hz.
    for (auto c : { FloatCase { 0, 500.0f, 1.0e-3f }, FloatCase { 50, 3162.278f, 0.05f }, FloatCase { 100, 20000.0f, 0.05f } })
        EXPECT_NEAR (highCutFrequency (c.value), c.expected, c.tolerance) << "highcut " << c.value;
}

TEST (EngineCurves, ToneCurveReferenceValues)
{
    // Value 50 must give exactly 1, and the ends are nearly reciprocal (0.563 x 1.773 ≈ 0.998).
    for (auto c : { FloatCase { 0, 0.563f, 1.0e-6f }, FloatCase { 25, 0.7534f, 1.0e-4f }, FloatCase { 49, 0.98895f, 1.0e-5f },
                    FloatCase { 50, 1.0f, 0.0f }, FloatCase { 51, 1.01136f, 1.0e-5f }, FloatCase { 75, 1.33664f, 1.0e-5f },
                    FloatCase { 100, 1.773f, 1.0e-5f } })
        EXPECT_NEAR (toneGainFactor (c.value), c.expected, c.tolerance) << "tone " << c.value;
}

TEST (EngineCurves, StretchBracketsChangeAtFiveValueEdges)
{
    // Each bracket's factor holds from its first to its last value.
    EXPECT_FLOAT_EQ (cutStretch (5), 5 * 1.2641f);
    // Brackets end on multiples of 5, so 6 already takes the next factor.
    EXPECT_FLOAT_EQ (cutStretch (6), 6 * 1.2166f);
    EXPECT_FLOAT_EQ (cutStretch (45), 45 * 1.0277f);
    // From 46 on the cut factor is 1, leaving the value unstretched.
    EXPECT_FLOAT_EQ (cutStretch (46), 46.0f);
    EXPECT_FLOAT_EQ (boostStretch (5), 5 * 0.735f);
    EXPECT_FLOAT_EQ (boostStretch (6), 6 * 0.783f);
    EXPECT_FLOAT_EQ (boostStretch (30), 30 * 0.9f);
    // The boost factor changes between 30 and 31, then reaches 1 by 50.
    EXPECT_FLOAT_EQ (boostStretch (31), 31 * 0.933f);
    EXPECT_FLOAT_EQ (boostStretch (50), 50.0f);
}

TEST (EngineCurves, SweepGainReferenceValues)
{
    // Zero and negative values give exactly unity; 100 gives 0.316, about -10 dB.
    for (auto c : { FloatCase { 0, 1.0f, 0.0f }, FloatCase { -3, 1.0f, 0.0f }, FloatCase { 1, 0.98814f, 1.0e-5f },
                    FloatCase { 50, 0.56224f, 1.0e-5f }, FloatCase { 95, 0.3322f, 1.0e-4f }, FloatCase { 96, 0.34336f, 1.0e-5f },
                    FloatCase { 100, 0.316f, 1.0e-6f } })
        EXPECT_NEAR (sweepGainFactor (c.value), c.expected, c.tolerance) << "gain " << c.value;
}

TEST (EngineCurves, SweepGainStepsUpWhereTheBracketFactorDrops)
{
    // Inside a bracket a higher value cuts deeper; at the edges where the next factor makes x
    // smaller the curve steps back up.
    for (int v = 1; v < 100; ++v)
    {
        // Brackets are 1..5, then 5k+1..5k+5, so v and v+1 share one exactly when v is not a
        // multiple of 5. For v = 10, (9 / 5 = 1) differs from (10 / 5 = 2), so the pair 10, 11 is
        // skipped.
        const auto sameBracket = v <= 5 ? (v + 1 <= 5) : ((v - 1) / 5 == v / 5);

        if (sameBracket)
        {
            EXPECT_LT (sweepGainFactor (v + 1), sweepGainFactor (v)) << "gain " << v;
        }
    }

    // At these edges the next factor outweighs the step, so the gain rises.
    for (auto edge : { 35, 40, 45, 55, 60, 65, 70, 75, 80, 85, 90, 95 })
        EXPECT_GT (sweepGainFactor (edge + 1), sweepGainFactor (edge)) << "edge " << edge;

    // At these edges the cut still deepens across the change of factor.
    for (auto edge : { 5, 10, 15, 20, 25, 30, 50 })
        EXPECT_LT (sweepGainFactor (edge + 1), sweepGainFactor (edge)) << "edge " << edge;
}

TEST (EngineCurves, SimpleMappings)
{
    // Linear, 20 Hz per step from 2000 Hz.
    EXPECT_EQ (sweepFrequency (0), 2000.0);
    EXPECT_EQ (sweepFrequency (50), 3000.0);
    EXPECT_EQ (sweepFrequency (100), 4000.0);

    // The position is value / 50, spanning -1 to 1.
    EXPECT_EQ (panPosition (-50), -1.0f);
    EXPECT_EQ (panPosition (0), 0.0f);
    EXPECT_EQ (panPosition (25), 0.5f);
    EXPECT_EQ (panPosition (50), 1.0f);

    // Only a stereo output pans; a mono one hears every slot centred.
    EXPECT_EQ (panPosition (-50, 2), -1.0f);
    EXPECT_EQ (panPosition (25, 2), 0.5f);
    // With one output channel every value centres.
    EXPECT_EQ (panPosition (-50, 1), 0.0f);
    EXPECT_EQ (panPosition (50, 1), 0.0f);

    EXPECT_EQ (mixWeight2 (0), 0.0f);
    EXPECT_EQ (mixWeight2 (50), 0.5f);
    EXPECT_EQ (mixWeight2 (100), 1.0f);

    EXPECT_EQ (polarity (0), 1.0f);
    EXPECT_EQ (polarity (1), -1.0f);

    // The trim is 0.8 + 0.04 x value, and 5 is unity.
    for (auto c : { FloatCase { 0, 0.8f, 0.0f }, FloatCase { 4, 0.96f, 0.0f }, FloatCase { 5, 1.0f, 0.0f },
                    FloatCase { 6, 1.04f, 0.0f }, FloatCase { 10, 1.2f, 0.0f } })
        EXPECT_EQ (easyModeTrim (c.value), c.expected) << "slider " << c.value;
}

TEST (EngineCurves, SlotVolumeFollowsTheOutputCurve)
{
    EXPECT_EQ (slotVolumeGain (50), 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (slotVolumeGain (0)), -50.0f, 1.0e-4f);
    EXPECT_NEAR (20.0f * std::log10 (slotVolumeGain (100)), 6.0f, 1.0e-4f);

    // The slot gain must equal the output curve exactly, not merely closely, for all 101 values.
    for (int v = 0; v <= 100; ++v)
        EXPECT_EQ (slotVolumeGain (v), decibelsToGain (volumeCurveDecibels (v))) << "volume " << v;
}

TEST (EngineCurves, EffectModeTable)
{
    struct Case { unsigned int channels; bool wowfx, magic; int mode; };

    // Only exactly two channels allow an effect; with both flags on, wowfx (mode 1) wins.
    for (auto c : { Case { 2, false, false, 0 }, Case { 2, true, false, 1 }, Case { 2, false, true, 2 }, Case { 2, true, true, 1 },
                    Case { 1, true, false, 0 }, Case { 1, false, true, 0 }, Case { 1, true, true, 0 }, Case { 3, true, true, 0 } })
        EXPECT_EQ (effectMode (c.channels, c.wowfx, c.magic), c.mode)
            << c.channels << " channels, wowfx " << c.wowfx << ", magic " << c.magic;
}

TEST (EngineCurves, CornersAreHeldBelowHalfTheRate)
{
    EXPECT_EQ (designableFrequency (20000.0f, 48000.0), 20000.0f);
    EXPECT_EQ (designableFrequency (20000.0f, 44100.0), 20000.0f);
    // Below the 44100 Hz rate, 20000 Hz is held strictly under the Nyquist frequency.
    EXPECT_LT (designableFrequency (20000.0f, 32000.0), 16000.0f);
    EXPECT_LT (designableFrequency (20000.0f, 22050.0), 11025.0f);
    EXPECT_LT (designableFrequency (5000.0f, 8000.0), 4000.0f);
}
