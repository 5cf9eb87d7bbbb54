#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The shared look of every generated picture: the palette, the caption typeface and the small
    drawing steps (plates, wells, lamps, captions) that the pictures are built from. Keeping them
    in one place is what makes 138 pictures read as one instrument.

    Single-threaded: the generator draws on its main thread only.
*/
namespace ArtworkStyle
{
    namespace Colours
    {
        inline const juce::Colour value        { 0xffe40304 };   // the system's red for values
        inline const juce::Colour ticked       { 0xffff8a00 };   // the system's orange for ticked items
        inline const juce::Colour grey         { 0xff808080 };   // the system's grey
        inline const juce::Colour caption      { 0xffc8c9cc };
        inline const juce::Colour dimCaption   { 0xff8c8e92 };
        inline const juce::Colour panel        { 0xff26272a };
        inline const juce::Colour panelLight   { 0xff313236 };
        inline const juce::Colour panelDark    { 0xff1a1b1d };
        inline const juce::Colour well         { 0xff111213 };
        inline const juce::Colour edgeLight    { 0xff45474c };
        inline const juce::Colour edgeDark     { 0xff0a0a0b };
        inline const juce::Colour selectorFace { 0xffd9d6cf };
        inline const juce::Colour ledGreen     { 0xff3ed160 };
        inline const juce::Colour ledOff       { 0xff2b2c2f };
    }

    /** Loads the caption typeface from a TrueType file; every caption is set in it, so the pictures
        do not depend on which system fonts are installed. Returns false when the file is unusable.
    */
    bool loadCaptionTypeface (const juce::File& fontFile);

    /** Lets go of the caption typeface before the program ends. */
    void releaseCaptionTypeface();

    /** The caption face at a height in pixels, with a little tracking for small capitals. */
    juce::Font captionFont (float height, float tracking = 0.04f);

    /** Draws one line of text in the caption face, fitted into the area. */
    void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Colour colour, float height,
                      juce::Justification justification = juce::Justification::centred,
                      float tracking = 0.04f);

    /** A raised plate: vertical gradient, light top edge, dark outline. */
    void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                    juce::Colour top, juce::Colour bottom);

    /** A recessed well: dark fill with a shadowed top edge and a light lower lip. */
    void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                   juce::Colour fill = Colours::well);

    /** A round lamp, lit with a glow in the colour or unlit as dark glass. */
    void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

    /** A rounded-square LED segment (the meters), lit or unlit. */
    void drawLedSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);

    /** A slotted screw head. */
    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

    /** A soft shadow below a path. */
    void drawShadow (juce::Graphics& g, const juce::Path& path, int radius, juce::Point<int> offset, float opacity);

    /** A regular fine texture over an area (tolex, grille cloth): low contrast, repeating, so it
        stays small in a compressed picture.
    */
    void drawWeave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch, float opacity);
}
