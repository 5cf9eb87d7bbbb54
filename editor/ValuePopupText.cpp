/*
 * Turns integer control values into the editor window's pop-up strings through fixed arithmetic,
 * with the volume taken from the shared decibel curve.
 */
#include "editor/ValuePopupText.h"

#include "dsp/LevelCurves.h"

namespace ValuePopupText
{
    namespace
    {
        // Tenths in single precision, written with one decimal.
        juce::String tenths (int steps)
        {
            return juce::String ((double) ((float) steps * 0.1f), 1);
        }
    }

    juce::String tone (int value, int mode, const juce::String& current)
    {
        switch (mode)
        {
            case toneLevel:
                // Value 45 gives "-0.5dB", 0 gives "-5.0dB" and 100 gives "5.0dB"; the minus sign
                // is added by hand because tenths only gets the distance from 50.
                if (value < 50)  return "-" + tenths (50 - value) + "dB";
                if (value == 50) return "0.0dB";
                return tenths (value - 50) + "dB";

            case sweepFrequency:
                return juce::String (20 * value + 2000) + "hz";

            case sweepGain:
                return "-" + tenths (value) + "dB";

            default:
                return current;
        }
    }

    juce::String volume (int value)
    {
        if (value == 50)
            return "0.00dB";

        return juce::String ((double) volumeCurveDecibels (value), 2) + "dB";
    }

    juce::String mix (int value)
    {
        // Value 30 gives "S1:70% S2:30%".
        return "S1:" + juce::String (100 - value) + "% S2:" + juce::String (value) + "%";
    }
}
