#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** A typeface over one of the embedded TrueType faces, read by FreeType directly.

    JUCE's Typeface::createSystemTypefaceFor reads such bytes through its list of the system's
    fonts, which it builds on first use by opening every font file installed: tens to hundreds of
    milliseconds, more on a machine with many fonts, spent on the editor's first paint for a list
    the embedded faces never need. Here the face is opened on its own. The glyph outlines, advances,
    ascent and kerning are read exactly as JUCE's FreeType typeface reads them, so text looks the
    same; glyphs are read on first use.

    Message thread, or a thread holding the message manager's lock, like JUCE's typefaces.
*/
namespace EmbeddedTypeface
{
    /** A new typeface over the embedded face; null when the build lacks it or FreeType refuses it. */
    juce::Typeface::Ptr create (EmbeddedResources::Font);
}
