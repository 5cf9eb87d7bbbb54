#pragma once

#include <juce_core/juce_core.h>

/** The microphone position as text "Z00_XC00_W00": distance from micAimZ (-2..0), lateral position
    from micAimX (-6..6), angle from micDegree (0..2). Any thread.
*/
juce::String positionId (int micAimZ, int micAimX, int micDegree);
