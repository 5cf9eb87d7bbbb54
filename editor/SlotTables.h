#pragma once

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** The fixed tables behind a slot panel's reactions: the easy-mode positions, the steps of the
    arrow pad and the texts of the value pop-up. Pure functions, any thread.
*/
namespace SlotTables
{
    /** The microphone place that an easy-mode slider value stands for (the distance is always 0). */
    struct EasyModePosition
    {
        int micAimX;
        int micDegree;
    };

    /** The place for an easy-mode value 0..10; nothing for any other value. */
    std::optional<EasyModePosition> easyModePosition (int easyValue) noexcept;

    /** A microphone place on the lateral axis and in distance. */
    struct Position
    {
        int micAimX;
        int micAimZ;

        bool operator== (const Position& other) const noexcept { return micAimX == other.micAimX && micAimZ == other.micAimZ; }
    };

    /** Directions of the arrow pad and its knob, as the knob reports them. */
    enum Direction { none = 0, up = 1, left = 2, right = 3, down = 4, centre = 5 };

    /** The place after one step in a direction: up and down move the distance by one unless it is
        already at 2 or -2 (or beyond), left and right the lateral position unless it is already at
        -6 or 6 (or beyond), centre puts the lateral position at 0, anything else stays. The
        distance's own range (-2..0) is the slider's to keep.
    */
    Position step (int direction, Position from) noexcept;

    /** The pop-up kinds of the slot's five knobs. */
    enum PopupType { volumePopup = 1, panPopup = 2, offsetPopup = 3, lowcutPopup = 4, highcutPopup = 5 };

    /** The pop-up text for a knob value (truncated to an integer by the caller): volume in dB with
        two decimals ("0.00dB" at 50), pan "L17" / "0" / "R50", offset in ms (value / 10, "2.5ms"),
        low and high cut in whole Hz through the engine's curves. Any other type gives the current
        text back.
    */
    juce::String popupText (int type, int value, const juce::String& current);
}
