#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The small value pop-up shown above a knob while it moves: a grey rounded outline of 50 x 15
    pixels with the text fitted into it in black, in the context's current font; the inside stays
    unfilled. The slot panels and the editor window draw theirs the same way. Message thread.
*/
namespace ValuePopup
{
    inline constexpr int width = 50;
    inline constexpr int height = 15;

    /** Draws the pop-up with its top-left corner at (x, y). */
    void draw (juce::Graphics&, int x, int y, const juce::String& text);
}
