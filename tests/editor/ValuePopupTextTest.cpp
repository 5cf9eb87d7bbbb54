/*
 * Tests the text that ValuePopupText produces for the tone, volume and mix knobs at fixed points.
 */
#include "editor/ValuePopupText.h"

#include <gtest/gtest.h>

// Mode 1 maps 0 to 100 onto -5 to 5 dB in 0.1 steps (73 gives 2.3); mode 2 onto 2000 to 4000 hz
// (37 gives 2740); mode 3 onto 0 to -10 dB, written "-0.0dB" at 0. Any other mode returns the
// fallback text.
TEST (ValuePopupText, ToneKnobs)
{
    struct Row { int value, mode; const char* expected; };

    const Row rows[] = {
        { 0, 1, "-5.0dB" }, { 49, 1, "-0.1dB" }, { 50, 1, "0.0dB" }, { 51, 1, "0.1dB" }, { 73, 1, "2.3dB" }, { 100, 1, "5.0dB" },
        { 0, 2, "2000hz" }, { 37, 2, "2740hz" }, { 100, 2, "4000hz" },
        { 0, 3, "-0.0dB" }, { 7, 3, "-0.7dB" }, { 100, 3, "-10.0dB" },
        { 50, 0, "unchanged" }, { 50, 4, "unchanged" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (ValuePopupText::tone (row.value, row.mode, "unchanged"), juce::String (row.expected))
            << row.value << " mode " << row.mode;
}

// Volume has fixed points at -50, 0 and 6 dB. Mix gives S1 as 100 - v and S2 as v.
TEST (ValuePopupText, VolumeAndMix)
{
    struct Row { int value; const char* volume; const char* mix; };

    const Row rows[] = {
        { 0, "-50.00dB", "S1:100% S2:0%" },
        { 10, "-22.59dB", "S1:90% S2:10%" },
        { 49, "-0.17dB", "S1:51% S2:49%" },
        { 50, "0.00dB", "S1:50% S2:50%" },
        { 51, "0.11dB", "S1:49% S2:51%" },
        { 100, "6.00dB", "S1:0% S2:100%" },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (ValuePopupText::volume (row.value), juce::String (row.volume)) << row.value;
        EXPECT_EQ (ValuePopupText::mix (row.value), juce::String (row.mix)) << row.value;
    }
}
