#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The selector typeface: the bold condensed face compiled into the program, in which the
    selectors, their pop-up lists and the menus write their texts.

    Message thread, or a thread holding the message manager's lock (JUCE's typefaces and fonts are
    not shared between threads here).
*/
namespace SelectorFont
{
    /** The one typeface made from the embedded bytes, created on first use and kept until JUCE
        shuts down; null only when the build carries no selector face.
    */
    juce::Typeface::Ptr getTypeface();

    /** A font over the embedded typeface at the given height (JUCE's default height 14). */
    juce::Font make (float height = 14.0f);
}
