/*
 * Holds the caption typeface, loaded from a font file into a function-local static that
 * captionFont and drawCaption read, together with small painters for recurring surface details
 * built from gradients, rounded shapes and paths. loadCaptionTypeface must succeed before any
 * caption is drawn, and releaseCaptionTypeface drops the stored pointer before shutdown. Each
 * helper uses only its arguments, colours from Colours, and constants written in the code.
 */
#include "ArtworkStyle.h"

namespace ArtworkStyle
{
    namespace
    {
        // A function-local static, created on first use. Returning a reference lets load and
        // release replace the stored pointer.
        juce::Typeface::Ptr& captionTypeface()
        {
            static juce::Typeface::Ptr typeface;
            return typeface;
        }
    }

    bool loadCaptionTypeface (const juce::File& fontFile)
    {
        juce::MemoryBlock bytes;

        // A missing, unreadable or empty file returns false before the stored typeface is touched.
        if (! fontFile.loadFileAsData (bytes) || bytes.getSize() == 0)
            return false;

        // The typeface is built from the bytes in memory, not looked up among installed fonts.
        captionTypeface() = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        return captionTypeface() != nullptr;
    }

    void releaseCaptionTypeface()
    {
        captionTypeface() = nullptr;
    }

    juce::Font captionFont (float height, float tracking)
    {
        jassert (captionTypeface() != nullptr);
        juce::Font font (captionTypeface());
        font.setHeight (height);
        // JUCE's extra kerning factor adds this proportion of the font height between characters.
        font.setExtraKerningFactor (tracking);
        return font;
    }

    void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Colour colour, float height, juce::Justification justification, float tracking)
    {
        // A caption that would not fit is set smaller rather than cut.
        auto font = captionFont (height, tracking);
        const auto width = font.getStringWidthFloat (text);

        // A caption measuring 300 pixels at height 20 in a 150-pixel area is rebuilt at height 10.
        // The width > 0 test keeps the division away from zero.
        if (width > area.getWidth() && width > 0.0f)
            font = captionFont (height * area.getWidth() / width, tracking);

        g.setColour (colour);
        g.setFont (font);
        // Ellipses are off because the scaling above is what keeps a long caption inside the area.
        g.drawText (text, area, justification, false);
    }

    void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                    juce::Colour top, juce::Colour bottom)
    {
        // Draws in three layers: a vertical gradient body, a faint highlight inset by 1.5 pixels,
        // then a dark outline on the half-pixel line so the 1-pixel stroke covers the outermost
        // pixel row.
        g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(),
                                                 bottom, area.getX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, corner);

        g.setColour (juce::Colours::white.withAlpha (0.10f));
        // The corner shrinks along with the inset; jmax keeps it from going negative when corner
        // is below 1.5.
        g.drawRoundedRectangle (area.reduced (1.5f), juce::jmax (0.0f, corner - 1.5f), 1.0f);

        g.setColour (Colours::edgeDark);
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }

    void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
    {
        // The lower lip catches the light, the upper edge is in shadow: the area reads as sunk.
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRoundedRectangle (area.translated (0.0f, 1.5f), corner);

        g.setColour (fill);
        g.fillRoundedRectangle (area, corner);

        // The shadow fades over the top 10 pixels, or over half the height for wells lower than 20
        // pixels.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), area.getX(), area.getY(),
                                                 juce::Colours::transparentBlack, area.getX(),
                                                 area.getY() + juce::jmin (10.0f, area.getHeight() * 0.5f), false));
        g.fillRoundedRectangle (area, corner);

        g.setColour (Colours::edgeDark);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }

    // Paints back to front: the glow out to 2.2 × radius (only when lit), a dark rim 1.5 pixels
    // wider than the body, a radial body gradient centred up and left of the middle, and a small
    // highlight ellipse.
    void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit)
    {
        auto circle = [centre] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };

        if (lit)
        {
            // The radial gradient's second point lies 2.2 × radius to the right, so the glow
            // reaches full transparency at the edge of the glow circle.
            juce::ColourGradient glow (colour.withAlpha (0.55f), centre.x, centre.y,
                                       colour.withAlpha (0.0f), centre.x + radius * 2.2f, centre.y, true);
            g.setGradientFill (glow);
            g.fillEllipse (circle (radius * 2.2f));
        }

        g.setColour (Colours::edgeDark);
        g.fillEllipse (circle (radius + 1.5f));

        juce::ColourGradient body (lit ? colour.brighter (0.8f) : Colours::ledOff.brighter (0.25f),
                                   centre.x - radius * 0.3f, centre.y - radius * 0.35f,
                                   lit ? colour.darker (0.3f) : Colours::ledOff.darker (0.6f),
                                   centre.x + radius, centre.y + radius, true);
        g.setGradientFill (body);
        g.fillEllipse (circle (radius));

        g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.18f));
        g.fillEllipse (juce::Rectangle<float> (radius * 0.7f, radius * 0.45f)
                           .withCentre (centre.translated (-radius * 0.2f, -radius * 0.45f)));
    }

    void drawLedSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
    {
        // The corner is 22 % of the width and the face is inset by 9 %, so segments of any size
        // keep the same proportions.
        const auto corner = area.getWidth() * 0.22f;

        g.setColour (Colours::edgeDark);
        g.fillRoundedRectangle (area, corner);

        auto face = area.reduced (area.getWidth() * 0.09f);
        const auto centre = face.getCentre();

        if (lit)
        {
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.9f), centre.x, centre.y - face.getHeight() * 0.1f,
                                                     colour.darker (0.15f), face.getRight(), face.getBottom(), true));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (Colours::ledOff.brighter (0.2f), centre.x, face.getY(),
                                                     Colours::ledOff.darker (0.5f), centre.x, face.getBottom(), false));
        }

        g.fillRoundedRectangle (face, corner * 0.8f);

        g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.10f));
        // The highlight strip is the top 35 % of the face, narrowed by 12 % of the width on each
        // side and moved down by 6 % of the height.
        g.fillRoundedRectangle (face.withHeight (face.getHeight() * 0.35f).reduced (face.getWidth() * 0.12f, 0.0f)
                                    .translated (0.0f, face.getHeight() * 0.06f),
                                corner * 0.5f);
    }

    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
    {
        auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9ca0), circle.getX(), circle.getY(),
                                                 juce::Colour (0xff3a3b3e), circle.getRight(), circle.getBottom(), false));
        g.fillEllipse (circle);
        g.setColour (Colours::edgeDark);
        g.drawEllipse (circle, 1.0f);

        juce::Path slot;
        // The slot is built around the origin and then rotated by slotAngle in radians before
        // being moved to centre, so it turns about the screw's middle.
        slot.addRectangle (-radius * 0.75f, -radius * 0.13f, radius * 1.5f, radius * 0.26f);
        g.setColour (juce::Colour (0xff1c1c1e));
        g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (centre));
    }

    void drawShadow (juce::Graphics& g, const juce::Path& path, int radius, juce::Point<int> offset, float opacity)
    {
        // radius is the blur size and offset shifts the shadow under the path; the path itself is
        // not filled.
        juce::DropShadow (juce::Colours::black.withAlpha (opacity), radius, offset).drawForPath (g, path);
    }

    void drawWeave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch, float opacity)
    {
        // The saved state restores the clip on return, so the stripes that overshoot area are cut
        // off only inside this function.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.toNearestInt());
        g.setColour (colour.withAlpha (opacity));

        // Vertical stripes are half a pitch wide, and the horizontal ones that follow are drawn at
        // 70 % of the opacity. A pitch of 4 gives 2-pixel stripes every 4 pixels. pitch must be
        // positive for either loop to advance.
        for (float x = area.getX(); x < area.getRight(); x += pitch)
            g.fillRect (juce::Rectangle<float> (x, area.getY(), pitch * 0.5f, area.getHeight()));

        g.setColour (colour.withAlpha (opacity * 0.7f));

        for (float y = area.getY(); y < area.getBottom(); y += pitch)
            g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), pitch * 0.5f));
    }
}
