/*
 * Paints the artwork for the editor's controls into a juce::Graphics: the knob, the round and
 * fader thumbs, toggle plates, a lit meter segment, the export selector face, the unavailable
 * badge, the aim marker and the joystick knob. Each painter is independent and draws with no state
 * carried between calls, layering shadow, body, rim and marking in that order so each later fill
 * sits on top of the earlier ones. Sizes come from the passed area, except in paintKnob and
 * paintExportFace, which use fixed pixel geometry. Plates, lamps and captions go through the
 * shared drawPlate, drawLamp and drawCaption helpers.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;

    namespace
    {
        // Returns the bounding square of the circle of the given radius about centre, which is the
        // form fillEllipse and drawEllipse expect; radius 10 about (50, 50) gives the square
        // 40..60 on both axes.
        juce::Rectangle<float> circleAt (juce::Point<float> centre, float radius)
        {
            return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        }
    }

    //==============================================================================
    void paintKnob (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Everything stays within 46 pixels of the centre: the knob is drawn turned about its
        // centre and at about half size, so a ring of soft shadow is all that lies beyond the skirt.
        const auto centre = area.getCentre();

        // The area supplies only the centre: every radius below is a fixed pixel count, so the
        // knob is the same size whatever area is passed. The shadow is a radial gradient that
        // stays near 0.6 alpha out to 84 percent of 45.5 pixels (about 38.2, under the 41.5 skirt)
        // and then fades to clear by the 45.5 edge.
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.65f), centre.x, centre.y,
                                     juce::Colours::transparentBlack, centre.x + 45.5f, centre.y, true);
        shadow.addColour (0.84, juce::Colours::black.withAlpha (0.6f));
        g.setGradientFill (shadow);
        g.fillEllipse (circleAt (centre, 45.5f));

        // Skirt with a knurled rim.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3d3f44), centre.x, centre.y - 20.0f,
                                                 juce::Colour (0xff121315), centre.x, centre.y + 42.0f, true));
        // Both gradient points sit on the vertical through the centre, 20 above and 42 below, with
        // the radial flag set, so the skirt is shaded about a point above its centre.
        g.fillEllipse (circleAt (centre, 41.5f));

        // 72 ridges, one every 5 degrees, each a radial stroke from 35.5 to 41 pixels so they stay
        // inside the 41.5 skirt; even ones are light and odd ones dark, which makes the
        // alternating knurl.
        for (int i = 0; i < 72; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / 72.0f;
            juce::Line<float> ridge (centre.getPointOnCircumference (35.5f, angle),
                                     centre.getPointOnCircumference (41.0f, angle));
            g.setColour (i % 2 == 0 ? juce::Colours::white.withAlpha (0.13f) : juce::Colours::black.withAlpha (0.45f));
            g.drawLine (ridge, 1.6f);
        }

        g.setColour (Colours::edgeDark);
        g.drawEllipse (circleAt (centre, 41.5f), 1.2f);

        // Cap: concentric shading, so the light does not appear to turn with the knob.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // Filled 1.5 pixels wider than the 33 pixel cap drawn next, so only a thin dark ring is
        // left showing around the cap.
        g.fillEllipse (circleAt (centre, 34.5f));

        juce::ColourGradient cap (juce::Colour (0xff55585e), centre.x, centre.y,
                                  juce::Colour (0xff222326), centre.x + 33.0f, centre.y, true);
        cap.addColour (0.7, juce::Colour (0xff3a3c41));
        g.setGradientFill (cap);
        g.fillEllipse (circleAt (centre, 33.0f));

        // Rings at r = 4, 6, ... 30 (14 of them); (int) r / 2 is even for 4, 8, ... 28, which get
        // 0.035 alpha, while the others get zero alpha and leave no mark, so the visible rings are
        // 4 pixels apart.
        for (float r = 4.0f; r < 32.0f; r += 2.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (((int) r / 2) % 2 == 0 ? 0.035f : 0.0f));
            g.drawEllipse (circleAt (centre, r), 0.8f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.16f));
        // A faint light rim at 32.2 pixels, just inside the cap's 33 pixel edge.
        g.drawEllipse (circleAt (centre, 32.2f), 1.0f);

        // Pointer at 12 o'clock, from the cap's middle across the skirt.
        juce::Path pointer;
        // Spans 10 to 40 pixels above the centre, 6.4 wide with a 3.2 corner, so both ends are
        // fully round. It is stroked before it is filled: the fill covers the inner half of the 2
        // pixel stroke, leaving a 1 pixel dark outline.
        pointer.addRoundedRectangle (centre.x - 3.2f, centre.y - 40.0f, 6.4f, 30.0f, 3.2f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (pointer, juce::PathStrokeType (2.0f));
        g.setColour (juce::Colour (0xfff4f4f2));
        g.fillPath (pointer);
    }

    void paintRoundThumb (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto centre = area.getCentre();
        // The 3 pixel margin makes room for the shadow drawn next, which is 3 pixels larger than
        // the body and 1.5 lower.
        const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - 3.0f;

        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.6f), centre.x, centre.y + 1.5f,
                                     juce::Colours::transparentBlack, centre.x + radius + 3.0f, centre.y + 1.5f, true);
        shadow.addColour (0.8, juce::Colours::black.withAlpha (0.5f));
        g.setGradientFill (shadow);
        g.fillEllipse (circleAt (centre.translated (0.0f, 1.5f), radius + 3.0f));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bbbf), centre.x, centre.y - radius,
                                                 juce::Colour (0xff3c3e42), centre.x, centre.y + radius, false));
        g.fillEllipse (circleAt (centre, radius));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2d31), centre.x, centre.y - radius,
                                                 juce::Colour (0xff4b4e53), centre.x, centre.y + radius, false));
        // An inner disc at 78 percent of the radius, with its own top-to-bottom gradient, leaving
        // a ring of the outer body showing around it.
        g.fillEllipse (circleAt (centre, radius * 0.78f));

        g.setColour (Colours::edgeDark);
        g.drawEllipse (circleAt (centre, radius), 1.2f);

        g.setColour (Colours::ticked);
        // The index bar is always upright, 0.22 by 1.2 times the radius, centred on the thumb,
        // whatever the area's shape.
        g.fillRoundedRectangle (juce::Rectangle<float> (radius * 0.22f, radius * 1.2f).withCentre (centre), radius * 0.1f);
    }

    void paintFaderThumb (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The cap's long side lies across the direction of travel; its index line runs along it.
        const bool tall = area.getHeight() > area.getWidth();
        // The 1.5 pixel trimmed from the bottom matches the downward offset of the shadow, so
        // shadow and cap fit together in the area less a 3 pixel margin.
        auto cap = area.reduced (3.0f).withTrimmedBottom (1.5f);
        const auto corner = juce::jmin (cap.getWidth(), cap.getHeight()) * 0.16f;

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (cap.translated (0.0f, 1.5f).expanded (1.0f), corner + 1.0f);

        drawPlate (g, cap, corner, juce::Colour (0xff5a5d63), juce::Colour (0xff1f2023));

        const auto ridges = 7;

        for (int i = 0; i < ridges; ++i)
        {
            // With 7 ridges, t runs from -3/7 to 3/7 in steps of 1/7; multiplied by 90 percent of
            // the cap's extent, a cap 40 pixels across puts the outer ridges about 15.4 pixels
            // either side of the centre.
            const auto t = ((float) i - (float) (ridges - 1) * 0.5f) / (float) ridges;

            // Index 3 has t = 0, the centre, where the index line is drawn, so no ridge goes
            // there.
            if (i == ridges / 2)
                continue;

            // In a tall cap the ridges are upright and spread along x; in a wide cap they lie flat
            // and spread along y. Each is a 2 pixel dark groove with a 1 pixel light edge just
            // past it, inset from both ends by the corner radius.
            if (tall)
            {
                const auto x = cap.getCentreX() + t * cap.getWidth() * 0.9f;
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                g.fillRect (juce::Rectangle<float> (x - 1.0f, cap.getY() + corner, 2.0f, cap.getHeight() - 2.0f * corner));
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.fillRect (juce::Rectangle<float> (x + 1.0f, cap.getY() + corner, 1.0f, cap.getHeight() - 2.0f * corner));
            }
            else
            {
                const auto y = cap.getCentreY() + t * cap.getHeight() * 0.9f;
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                g.fillRect (juce::Rectangle<float> (cap.getX() + corner, y - 1.0f, cap.getWidth() - 2.0f * corner, 2.0f));
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.fillRect (juce::Rectangle<float> (cap.getX() + corner, y + 1.0f, cap.getWidth() - 2.0f * corner, 1.0f));
            }
        }

        g.setColour (juce::Colour (0xfff4f4f2));

        // The index line runs along the cap's long side, 4 pixels thick and 6 shorter than the
        // cap, centred.
        if (tall)
            g.fillRect (juce::Rectangle<float> (4.0f, cap.getHeight() - 6.0f).withCentre (cap.getCentre()));
        else
            g.fillRect (juce::Rectangle<float> (cap.getWidth() - 6.0f, 4.0f).withCentre (cap.getCentre()));
    }

    //==============================================================================
    void paintToggle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, bool on)
    {
        auto plate = area.reduced (2.0f);
        // The corner grows with the plate's height but is capped at 10 pixels, so tall plates keep
        // modest corners.
        const auto corner = juce::jmin (plate.getHeight() * 0.22f, 10.0f);

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A shadow of the plate's own shape, 1.5 pixels lower, drawn first so the plate covers all
        // but its lower edge.
        g.fillRoundedRectangle (plate.translated (0.0f, 1.5f), corner);

        drawPlate (g, plate, corner,
                   on ? juce::Colour (0xff3a3330) : juce::Colour (0xff323337),
                   on ? juce::Colour (0xff1d1a18) : juce::Colour (0xff1c1d20));

        if (on)
        {
            g.setColour (Colours::ticked.withAlpha (0.85f));
            // Only an on switch gets the coloured rim, inset 1 pixel so the 2 pixel stroke stays
            // on the plate.
            g.drawRoundedRectangle (plate.reduced (1.0f), corner, 2.0f);
        }

        const auto captionColour = on ? Colours::ticked : Colours::grey.brighter (0.25f);
        // The inner margin scales with height: 12 percent at the sides and 10 percent top and
        // bottom.
        auto inner = plate.reduced (plate.getHeight() * 0.12f, plate.getHeight() * 0.1f);

        // A plate more than 2.2 times as wide as it is tall takes the wide layout; for example 100
        // by 40 gives 2.5 and takes it, while 80 by 40 gives 2.0 and takes the compact layout.
        if (plate.getWidth() / plate.getHeight() > 2.2f)
        {
            // Wide switch: lamp on the left, caption beside it.
            const auto lampRadius = inner.getHeight() * 0.3f;
            // The lamp gets a square as wide as the inner height at the left; removeFromLeft also
            // shrinks inner, so the caption only gets the rest.
            auto lampArea = inner.removeFromLeft (inner.getHeight());
            drawLamp (g, lampArea.getCentre(), lampRadius, Colours::ticked, on);
            drawCaption (g, caption, inner.withTrimmedLeft (inner.getHeight() * 0.1f), captionColour,
                         inner.getHeight() * 0.72f, juce::Justification::centred);
        }
        else
        {
            // Compact switch: caption above, a lamp strip below.
            auto strip = inner.removeFromBottom (inner.getHeight() * 0.3f).reduced (inner.getWidth() * 0.12f, 0.0f);
            // The strip was already cut from the bottom 30 percent of inner, so the caption fills
            // the top 70 percent and its height is 70 percent of that.
            drawCaption (g, caption, inner, captionColour, inner.getHeight() * 0.7f, juce::Justification::centred);

            // The strip is thinned to 62 percent of its height but kept at least 3 pixels tall, so
            // a very small plate still shows a lamp.
            strip = strip.withSizeKeepingCentre (strip.getWidth(), juce::jmax (3.0f, strip.getHeight() * 0.62f));
            g.setColour (Colours::edgeDark);
            // Radii of half the height make every layer a capsule: a dark rim 1 pixel outside the
            // strip, and when on, a glow 2.5 pixels outside it.
            g.fillRoundedRectangle (strip.expanded (1.0f), strip.getHeight() * 0.5f + 1.0f);

            if (on)
            {
                g.setColour (Colours::ticked.withAlpha (0.35f));
                g.fillRoundedRectangle (strip.expanded (2.5f), strip.getHeight() * 0.5f + 2.5f);
                g.setGradientFill (juce::ColourGradient (Colours::ticked.brighter (0.6f), strip.getCentreX(), strip.getY(),
                                                         Colours::ticked.darker (0.2f), strip.getCentreX(), strip.getBottom(), false));
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (Colours::ledOff.brighter (0.2f), strip.getCentreX(), strip.getY(),
                                                         Colours::ledOff.darker (0.5f), strip.getCentreX(), strip.getBottom(), false));
            }

            // Fills the strip with whichever gradient the on or off branch set.
            g.fillRoundedRectangle (strip, strip.getHeight() * 0.5f);
        }
    }

    void paintMeterSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        // The same footprint as the unlit segment printed on the background, so a lit segment
        // covers it exactly. Flat like the rest of the panel: one tone for the face and a slightly
        // deeper one of the same hue for its rim, no gloss and no dark surround.
        const auto segment = area.reduced (1.0f);
        // The corner follows the segment's width, and the face inside is inset by 9 percent of it.
        // A 23 pixel area gives a 21 pixel segment, a corner of about 4.6 and a face about 17.2
        // pixels across.
        const auto corner = segment.getWidth() * 0.22f;

        g.setColour (colour.darker (0.35f));
        g.fillRoundedRectangle (segment, corner);

        g.setColour (colour);
        g.fillRoundedRectangle (segment.reduced (segment.getWidth() * 0.09f), corner * 0.8f);
    }

    //==============================================================================
    void paintExportFace (juce::Graphics& g, juce::Rectangle<float> area, bool open)
    {
        // The selector shows this picture at half size from 4 pixels left and 5 above its own
        // corner, so only the region 8..194 x 10..86 is ever seen; the face lies inside it.
        juce::ignoreUnused (area);
        // area is ignored and the face has fixed pixels 12..190 by 14..82. Its shadow, 2.5 lower
        // and 1.5 wider on every side, reaches from 10.5 to 191.5 across and 15 to 86 down, so it
        // ends exactly at the bottom of the visible region.
        const juce::Rectangle<float> face (12.0f, 14.0f, 178.0f, 68.0f);

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (face.translated (0.0f, 2.5f).expanded (1.5f), 10.0f);

        drawPlate (g, face, 9.0f,
                   open ? juce::Colour (0xff44403b) : juce::Colour (0xff3a3c40),
                   open ? juce::Colour (0xff221f1c) : juce::Colour (0xff1c1d20));

        if (open)
        {
            g.setColour (Colours::ticked);
            // Only the open face gets the rim, inset 1.5 pixels with a corner 1 less than the
            // plate's, so the 3 pixel stroke follows the plate's curve.
            g.drawRoundedRectangle (face.reduced (1.5f), 8.0f, 3.0f);
        }

        auto content = face.reduced (14.0f, 8.0f);
        // Inside the 14 by 8 margin the content spans 26..176 by 22..74; the right 30 pixels,
        // 146..176, hold the chevron and the caption is centred in 26..146.
        auto arrowArea = content.removeFromRight (30.0f);
        drawCaption (g, "EXPORT IR", content, open ? Colours::ticked : Colours::caption, 30.0f,
                     juce::Justification::centred, 0.06f);

        juce::Path chevron;
        const auto c = arrowArea.getCentre();

        // The chevron is 18 pixels wide and 10 tall about the arrow area's centre; open points it
        // up, closed points it down.
        if (open)
        {
            chevron.startNewSubPath (c.x - 9.0f, c.y + 5.0f);
            chevron.lineTo (c.x, c.y - 5.0f);
            chevron.lineTo (c.x + 9.0f, c.y + 5.0f);
        }
        else
        {
            chevron.startNewSubPath (c.x - 9.0f, c.y - 5.0f);
            chevron.lineTo (c.x, c.y + 5.0f);
            chevron.lineTo (c.x + 9.0f, c.y - 5.0f);
        }

        g.setColour (open ? Colours::ticked : Colours::caption);
        g.strokePath (chevron, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void paintBadge (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted)
    {
        // A flat charcoal tag with an orange rim, the panel's own colours; on a highlighted list
        // row it turns orange so it stays legible over the highlight.
        auto pill = area.reduced (1.5f);
        // A corner of half the height makes the pill a capsule.
        const auto corner = pill.getHeight() * 0.5f;

        g.setColour (highlighted ? Colours::ticked : Colours::panelLight);
        g.fillRoundedRectangle (pill, corner);

        g.setColour (Colours::ticked);
        g.drawRoundedRectangle (pill, corner, 1.5f);

        // The caption is inset 4 pixels at the sides and nudged half a pixel down; its colour
        // swaps with the fill so text and fill never share a colour.
        drawCaption (g, "N/A", pill.reduced (4.0f, 0.0f).translated (0.0f, 0.5f),
                     highlighted ? Colours::panelDark : Colours::ticked,
                     pill.getHeight() * 0.72f, juce::Justification::centred, 0.04f);
    }

    void paintAimMarker (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // A flat marker shown at half size over the dark aim strip: a charcoal disc with an orange
        // ring and a small orange centre, thin enough to read as a position rather than a target.
        const auto centre = area.getCentre();
        // Only the width sets the radius, so the area is taken to be square; the 5 pixel margin
        // leaves room for the shadow, which is 2 pixels larger and 1.5 lower.
        const auto radius = area.getWidth() * 0.5f - 5.0f;

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (circleAt (centre.translated (0.0f, 1.5f), radius + 2.0f));

        g.setColour (Colours::panel);
        g.fillEllipse (circleAt (centre, radius));

        g.setColour (Colours::ticked);
        // The ring's centre line lies 2 pixels inside the disc's edge, so the 3 pixel stroke spans
        // radius - 3.5 to radius - 0.5 and stays on the disc.
        g.drawEllipse (circleAt (centre, radius - 2.0f), 3.0f);

        // Short ticks inside the ring, pointing at the centre.
        g.setColour (Colours::caption);

        // Four ticks at 0, 90, 180 and 270 degrees, each from 42 to 70 percent of the radius,
        // stopping short of the fixed 4 pixel centre dot.
        for (int i = 0; i < 4; ++i)
        {
            const auto angle = juce::MathConstants<float>::halfPi * (float) i;
            g.drawLine (juce::Line<float> (centre.getPointOnCircumference (radius * 0.42f, angle),
                                           centre.getPointOnCircumference (radius * 0.7f, angle)), 2.0f);
        }

        g.setColour (Colours::ticked);
        g.fillEllipse (circleAt (centre, 4.0f));
    }

    void paintJoystickKnob (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The ball sits 3 pixels above the area's centre, and its collar and shadow are offset
        // downwards, so the stick seems to lean away from the viewer.
        const auto centre = area.getCentre().translated (0.0f, -3.0f);
        const auto radius = area.getWidth() * 0.5f - 8.0f;

        // A ball on a short stick seen from above: shadow, collar, ball.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Shadow 6 pixels lower and 4 larger than the ball: its bottom lies at the area's centre
        // plus half the width minus 1, just inside a square area.
        g.fillEllipse (circleAt (centre.translated (0.0f, 6.0f), radius + 4.0f));

        g.setColour (juce::Colour (0xff151618));
        g.fillEllipse (circleAt (centre.translated (0.0f, 2.5f), radius + 1.5f));

        // The radial gradient starts up and to the left of the centre, so the brightest part of
        // the ball is at its upper left, where the highlight ellipse is also placed.
        juce::ColourGradient ball (juce::Colour (0xff7a7d84), centre.x - radius * 0.35f, centre.y - radius * 0.45f,
                                   juce::Colour (0xff141517), centre.x + radius * 0.8f, centre.y + radius, true);
        ball.addColour (0.45, juce::Colour (0xff33353a));
        g.setGradientFill (ball);
        g.fillEllipse (circleAt (centre, radius));

        g.setColour (Colours::edgeDark);
        g.drawEllipse (circleAt (centre, radius), 1.5f);

        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (radius * 0.7f, radius * 0.4f)
                           .withCentre (centre.translated (-radius * 0.3f, -radius * 0.52f)));

        g.setColour (Colours::ticked);
        // The centre dot scales with the ball, at 16 percent of its radius.
        g.fillEllipse (circleAt (centre, radius * 0.16f));
    }
}
