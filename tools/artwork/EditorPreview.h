#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

//==============================================================================
/** A review aid: the whole editor put together from the generated pictures at the places the
    editor's layout gives them (at twice the editor's size), so misalignments between the
    background's printed art and the live controls show at a glance.

    Single-threaded: the generator draws on its main thread only.
*/
namespace EditorPreview
{
    /** pictures holds every picture of the inventory, in inventory order. With showModes, slot 1
        is shown in easy mode and slot 2 bypassed, so the overlays and the easy-mode panel can be
        checked too.
    */
    juce::Image draw (const std::vector<juce::Image>& pictures, const juce::File& segmentFontFile, bool showModes,
                      float scale = 2.0f);
}
