/*
 * Draws the pop-up as an unfilled one-pixel outline with corner radius 3, then the text on one
 * line, centred in the same box.
 */
#include "editor/ValuePopup.h"

namespace ValuePopup
{
    void draw (juce::Graphics& g, int x, int y, const juce::String& text)
    {
        g.setColour (juce::Colour (0xff808080));
        g.drawRoundedRectangle ((float) x, (float) y, (float) width, (float) height, 3.0f, 1.0f);

        g.setColour (juce::Colour (0xff000000));
        g.drawFittedText (text, x, y, width, height, juce::Justification::centred, 1, 0.0f);
    }
}
