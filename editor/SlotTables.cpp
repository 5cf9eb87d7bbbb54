/*
 * Maps the slot panel's inputs to fixed results: an easy-mode value to a lateral position and
 * angle, an arrow-pad direction to the next microphone place, and a knob value to its pop-up text.
 * Each function reads only its arguments and constant tables.
 */
#include "editor/SlotTables.h"

#include "dsp/EngineCurves.h"
#include "dsp/LevelCurves.h"

#include <array>

namespace SlotTables
{
    std::optional<EasyModePosition> easyModePosition (int easyValue) noexcept
    {
        // From the far edge of the cone towards its centre, each lateral step tried with the
        // microphone turned further away before it is pointed straight.
        static constexpr std::array<EasyModePosition, 11> table { {
            { 5, 0 }, { 4, 1 }, { 4, 0 }, { 3, 2 }, { 3, 1 }, { 3, 0 },
            { 2, 1 }, { 2, 0 }, { 1, 2 }, { 1, 1 }, { 1, 0 } } };

        // Value 0 gives lateral 5 at angle 0 and 10 gives lateral 1 at angle 0; -1 or 11 gives
        // nothing, and the slot panel then only zeroes the distance.
        if (! juce::isPositiveAndBelow (easyValue, (int) table.size()))
            return std::nullopt;

        return table[(size_t) easyValue];
    }

    Position step (int direction, Position from) noexcept
    {
        // Each case moves one coordinate at most; centre zeroes only the lateral position and
        // leaves the distance as it was.
        switch (direction)
        {
            case up:     if (from.micAimZ < 2)  ++from.micAimZ; break;
            case left:   if (from.micAimX > -6) --from.micAimX; break;
            case right:  if (from.micAimX < 6)  ++from.micAimX; break;
            case down:   if (from.micAimZ > -2) --from.micAimZ; break;
            case centre: from.micAimX = 0; break;
            default:     break;
        }

        return from;
    }

    juce::String popupText (int type, int value, const juce::String& current)
    {
        switch (type)
        {
            case volumePopup:
                // The midpoint is written as fixed text rather than through the curve.
                if (value == 50)
                    return "0.00dB";

                return juce::String ((double) volumeCurveDecibels (value), 2) + "dB";

            case panPopup:
                if (value < 0)  return "L" + juce::String (-value);
                if (value == 0) return "0";
                return "R" + juce::String (value);

            case offsetPopup:
                // Up to six significant digits without trailing zeros: "0", "2.5", "10".
                return juce::String::formatted ("%g", (double) value / 10.0) + "ms";

            case lowcutPopup:
                // The curve's frequency is truncated, not rounded, to whole hertz.
                return juce::String ((int) EngineCurves::lowCutFrequency (value)) + "Hz";

            case highcutPopup:
                return juce::String ((int) EngineCurves::highCutFrequency (value)) + "Hz";

            default:
                return current;
        }
    }
}
