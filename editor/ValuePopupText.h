#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The texts of the editor window's value pop-ups, from a control's value truncated to an
    integer. Any thread.
*/
namespace ValuePopupText
{
    /** Modes of the tone knobs: 1 "bass", "mid" and "treble", 2 "freq", 3 "gain". */
    enum ToneMode { toneLevel = 1, sweepFrequency = 2, sweepGain = 3 };

    /** "-5.0dB" .. "0.0dB" .. "5.0dB" (mode 1), "2000hz" .. "4000hz" (mode 2), "-0.0dB" ..
        "-10.0dB" (mode 3). Any other mode gives the current text back unchanged. */
    juce::String tone (int value, int mode, const juce::String& current);

    /** The output volume in decibels with two decimals: "-50.00dB", "0.00dB", "6.00dB". */
    juce::String volume (int value);

    /** The balance between the slots: "S1:100% S2:0%" .. "S1:0% S2:100%". */
    juce::String mix (int value);
}
