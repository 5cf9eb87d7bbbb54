/*
 * Turns the three microphone aim values into a position's text by mapping each to a fixed part and
 * joining them with underscores.
 */
#include "library/PositionId.h"

juce::String positionId (int micAimZ, int micAimX, int micDegree)
{
    const auto distance = std::abs (micAimZ) == 2 ? "Z02" : std::abs (micAimZ) == 1 ? "Z01" : "Z00";
    const auto angle = micDegree == 2 ? "W02" : micDegree == 1 ? "W01" : "W00";

    juce::String lateral;

    // The sign picks the side and the magnitude the digit, so micAimX -3 gives XL03 and 4 gives
    // XR04.
    if (micAimX < 0)       lateral = "XL0" + juce::String (-micAimX);
    else if (micAimX == 0) lateral = "XC00";
    else                   lateral = "XR0" + juce::String (micAimX);

    return juce::String (distance) + "_" + lateral + "_" + angle;
}
