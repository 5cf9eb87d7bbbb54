/*
 * Paints one microphone for a given microphone index, slot and off-axis angle step. designFor
 * turns the index into shape, sizes and colours. headPath and bodyPath build outlines in a local
 * frame whose origin is the middle of the head. paintMicrophone draws everything through one
 * transform that scales by 0.8, rotates 24 degrees per angle step (mirrored for slots other than
 * 1) and moves the origin to the area's centre. The order is shadow, cable, body, connector, ring,
 * head with grille, trim band, and finally the name plate, placed without the transform so it
 * stays level.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"

#include "resources/EmbeddedResources.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;

    namespace
    {
        // Head picks the outline built in headPath, and Grille picks the pattern paintGrille draws
        // inside it.
        enum class Head { ball, oval, tallBox, cylinder, flatBox, bigRound };
        enum class Grille { mesh, verticalSlots, slats };

        // Sizes are local units before the 0.8 scale. The body tapers from bodyTopWidth under the
        // head to bodyBottomWidth over bodyLength. accent colours the ring under the head and, for
        // two head kinds, a band across it.
        struct MicrophoneDesign
        {
            Head head;
            float headWidth, headHeight;
            Grille grille;
            juce::Colour grilleColour;
            juce::Colour accent;
            float bodyTopWidth, bodyBottomWidth, bodyLength;
            juce::Colour body;
        };

        // Each microphone differs from the others in at least two of head shape, size and colour,
        // and carries its name on a plate, so it can be told apart at half size.
        MicrophoneDesign designFor (int microphoneIndex)
        {
            // The default case covers index 11 and also any index outside 0 to 10. Indices 5 and 6
            // share every size and shape and differ only in colour.
            switch (microphoneIndex)
            {
                case 0:  return { Head::ball,     72.0f,  86.0f, Grille::mesh,          juce::Colour (0xffb9bcc0), juce::Colour (0xff2a2b2e), 50.0f, 38.0f, 230.0f, juce::Colour (0xff3a3c40) };
                case 1:  return { Head::oval,    118.0f, 162.0f, Grille::mesh,          juce::Colour (0xffcfd2d6), juce::Colour (0xff8f9297), 84.0f, 76.0f, 210.0f, juce::Colour (0xffbfc2c6) };
                case 2:  return { Head::tallBox,  86.0f, 172.0f, Grille::slats,         juce::Colour (0xff2c2c2f), juce::Colour (0xffc9a14a), 66.0f, 60.0f, 200.0f, juce::Colour (0xff1e1e20) };
                case 3:  return { Head::cylinder, 68.0f, 150.0f, Grille::slats,         juce::Colour (0xffd6c298), juce::Colour (0xff8a7650), 60.0f, 40.0f, 210.0f, juce::Colour (0xffbca77b) };
                case 4:  return { Head::cylinder, 38.0f,  74.0f, Grille::mesh,          juce::Colour (0xffc3c7cc), juce::Colour (0xff151516), 38.0f, 38.0f, 240.0f, juce::Colour (0xff9ea3a8) };
                case 5:  return { Head::oval,     98.0f, 120.0f, Grille::verticalSlots, juce::Colour (0xff303134), juce::Colour (0xff6d7075), 76.0f, 46.0f, 230.0f, juce::Colour (0xff151517) };
                case 6:  return { Head::oval,     98.0f, 120.0f, Grille::verticalSlots, juce::Colour (0xffb9ae96), juce::Colour (0xffe6dcc2), 76.0f, 46.0f, 230.0f, juce::Colour (0xff8c836f) };
                case 7:  return { Head::tallBox,  78.0f, 124.0f, Grille::slats,         juce::Colour (0xff242426), juce::Colour (0xffc4c6ca), 64.0f, 52.0f, 250.0f, juce::Colour (0xff18181a) };
                case 8:  return { Head::ball,     64.0f,  72.0f, Grille::mesh,          juce::Colour (0xff2b2c2f), juce::Colour (0xff3fa7c8), 44.0f, 36.0f, 230.0f, juce::Colour (0xff4a4c51) };
                case 9:  return { Head::flatBox, 116.0f,  66.0f, Grille::mesh,          juce::Colour (0xff7a7e84), juce::Colour (0xff2e3034), 54.0f, 40.0f, 170.0f, juce::Colour (0xff5a5e63) };
                case 10: return { Head::bigRound,134.0f, 134.0f, Grille::mesh,          juce::Colour (0xff27272a), juce::Colour (0xffe40304), 62.0f, 56.0f, 200.0f, juce::Colour (0xff1b1b1d) };
                default: return { Head::tallBox,  74.0f, 182.0f, Grille::verticalSlots, juce::Colour (0xff1f1f21), juce::Colour (0xffc19a5b), 62.0f, 62.0f, 220.0f, juce::Colour (0xffb38f52) };
            }
        }

        juce::Path headPath (const MicrophoneDesign& d)
        {
            juce::Path p;
            const auto r = juce::Rectangle<float> (d.headWidth, d.headHeight).withCentre ({});

            switch (d.head)
            {
                // JUCE limits each corner radius to half its side, so a radius of half the width
                // rounds both ends fully. For example, the 72 x 86 head of index 0 becomes a
                // capsule with 14 units of straight side.
                case Head::ball:     p.addRoundedRectangle (r, d.headWidth * 0.5f); break;
                case Head::oval:     p.addEllipse (r); break;
                case Head::tallBox:  p.addRoundedRectangle (r, d.headWidth * 0.18f); break;
                case Head::cylinder: p.addRoundedRectangle (r, d.headWidth * 0.3f); break;
                case Head::flatBox:  p.addRoundedRectangle (r, 12.0f); break;
                // The only bigRound entry in the table is 134 x 134, so this ellipse is a circle.
                case Head::bigRound: p.addEllipse (r); break;
            }

            return p;
        }

        juce::Path bodyPath (const MicrophoneDesign& d)
        {
            // The body starts 6 units above the head's lower edge, so the two overlap and the
            // head, painted later, hides the join. For index 0, top is 37 and bottom is 267.
            const auto top = d.headHeight * 0.5f - 6.0f;
            const auto bottom = top + d.bodyLength;
            juce::Path p;
            p.startNewSubPath (-d.bodyTopWidth * 0.5f, top);
            p.lineTo (d.bodyTopWidth * 0.5f, top);
            // The sides are straight and tapered, and each bottom corner is rounded by a quadratic
            // curve across 8 units.
            p.lineTo (d.bodyBottomWidth * 0.5f, bottom - 8.0f);
            p.quadraticTo (d.bodyBottomWidth * 0.5f, bottom, d.bodyBottomWidth * 0.5f - 8.0f, bottom);
            p.lineTo (-d.bodyBottomWidth * 0.5f + 8.0f, bottom);
            p.quadraticTo (-d.bodyBottomWidth * 0.5f, bottom, -d.bodyBottomWidth * 0.5f, bottom - 8.0f);
            p.closeSubPath();
            return p;
        }

        void paintGrille (juce::Graphics& g, const MicrophoneDesign& d, const juce::Path& head, const juce::AffineTransform& t)
        {
            const auto bounds = head.getBounds();

            // The gradient is set across the head in local units, and its end points are then
            // moved through t by hand. The transform given to fillPath moves the path, not the
            // fill.
            juce::ColourGradient metal (d.grilleColour.brighter (0.45f), bounds.getX(), bounds.getCentreY(),
                                        d.grilleColour.darker (0.55f), bounds.getRight(), bounds.getCentreY(), false);
            metal.addColour (0.35, d.grilleColour.brighter (0.2f));
            metal.point1 = metal.point1.transformedBy (t);
            metal.point2 = metal.point2.transformedBy (t);
            g.setGradientFill (metal);
            g.fillPath (head, t);

            // saved restores the clip and transform on return, so the clipped, transformed drawing
            // below does not leak into the caller's context.
            juce::Graphics::ScopedSaveState saved (g);
            // Clipping to the head through t, and then adding t, lets the patterns be drawn in
            // local units while staying inside the head.
            g.reduceClipRegion (head, t);
            g.addTransform (t);

            // Grilles with perceived brightness over 0.45 get lighter dark lines and stronger
            // highlights, darker grilles the reverse, so the pattern keeps contrast either way.
            const auto dark = d.grilleColour.getPerceivedBrightness() > 0.45f ? juce::Colours::black.withAlpha (0.35f)
                                                                               : juce::Colours::black.withAlpha (0.6f);
            const auto light = juce::Colours::white.withAlpha (d.grilleColour.getPerceivedBrightness() > 0.45f ? 0.25f : 0.12f);

            switch (d.grille)
            {
                case Grille::mesh:
                    // Crossing diagonals 7 units apart, at 45 degrees in local units because each
                    // spans the bounds' height both across and down. Starting one height to the
                    // left lets them cover the whole bounds.
                    for (float x = bounds.getX() - bounds.getHeight(); x < bounds.getRight(); x += 7.0f)
                    {
                        g.setColour (dark);
                        g.drawLine (x, bounds.getY(), x + bounds.getHeight(), bounds.getBottom(), 1.6f);
                        g.drawLine (x + bounds.getHeight(), bounds.getY(), x, bounds.getBottom(), 1.6f);
                    }
                    break;

                case Grille::verticalSlots:
                    // Upright bars 5 wide every 11 units, each with a thin highlight along its
                    // right side.
                    for (float x = bounds.getX() + 9.0f; x < bounds.getRight() - 6.0f; x += 11.0f)
                    {
                        g.setColour (dark);
                        g.fillRoundedRectangle (x, bounds.getY() + bounds.getHeight() * 0.14f, 5.0f, bounds.getHeight() * 0.72f, 2.5f);
                        g.setColour (light);
                        g.fillRect (x + 5.0f, bounds.getY() + bounds.getHeight() * 0.16f, 1.5f, bounds.getHeight() * 0.68f);
                    }
                    break;

                case Grille::slats:
                    // Horizontal bars 4 high every 9 units, each with a thin highlight just below.
                    for (float y = bounds.getY() + 8.0f; y < bounds.getBottom() - 5.0f; y += 9.0f)
                    {
                        g.setColour (dark);
                        g.fillRect (bounds.getX(), y, bounds.getWidth(), 4.0f);
                        g.setColour (light);
                        g.fillRect (bounds.getX(), y + 4.0f, bounds.getWidth(), 1.2f);
                    }
                    break;
            }

            // Shading across the round head, so it reads as a solid.
            juce::ColourGradient shade (juce::Colours::white.withAlpha (0.22f), bounds.getX() + bounds.getWidth() * 0.3f, bounds.getY() + bounds.getHeight() * 0.25f,
                                        juce::Colours::black.withAlpha (0.45f), bounds.getRight(), bounds.getBottom(), true);
            // A radial gradient centred up and left of the middle, darkening toward the bottom
            // right corner. Filling the whole bounds is fine because the clip still limits it to
            // the head.
            g.setGradientFill (shade);
            g.fillRect (bounds);
        }
    }

    void paintMicrophone (juce::Graphics& g, juce::Rectangle<float> area, int microphoneIndex, int slot, int angle)
    {
        // The capsule sits at the middle of the picture, which the slot moves over the cabinet to
        // show the lateral position and distance; the body swings out with the off-axis angle.
        const auto d = designFor (microphoneIndex);
        // Slot 1 swings one way and every other slot value the other.
        const auto mirror = slot == 1 ? 1.0f : -1.0f;
        const auto centre = area.getCentre();
        // Drawn in proportion to the speakers of the cabinet fronts, whose cone spans the lateral travel.
        const auto scale = 0.8f;
        // The transform scales, then rotates about the head's middle, then translates. For
        // example, angle 2 in slot 0 gives a rotation of minus 48 degrees.
        const auto t = juce::AffineTransform::scale (scale)
                           .rotated (mirror * juce::degreesToRadians (24.0f * (float) angle))
                           .translated (centre);

        const auto head = headPath (d);
        const auto body = bodyPath (d);
        const auto bodyEnd = juce::Point<float> (0.0f, d.headHeight * 0.5f - 6.0f + d.bodyLength).transformedBy (t);
        // Rotation alone, without scale or offset, gives the body's direction as a unit vector, so
        // 70 below is measured in picture pixels.
        const auto bodyAxis = juce::Point<float> (0.0f, 1.0f).transformedBy (juce::AffineTransform::rotation (mirror * juce::degreesToRadians (24.0f * (float) angle)));

        juce::Path cable;
        cable.startNewSubPath (bodyEnd);
        // The cable leaves along the body's axis and bends to hang straight down. It ends 20
        // pixels below the area, so it always runs off the bottom edge.
        cable.cubicTo (bodyEnd + bodyAxis * 70.0f, { bodyEnd.x, area.getBottom() - 40.0f }, { bodyEnd.x, area.getBottom() + 20.0f });

        // The shadow's shape is the head and body through t, plus the cable widened to a 16 pixel
        // outline. The cable is already in picture coordinates, so it is added without t, and the
        // shadow's sideways offset follows mirror.
        juce::Path silhouette;
        silhouette.addPath (head, t);
        silhouette.addPath (body, t);
        juce::Path cableOutline;
        juce::PathStrokeType (16.0f).createStrokedPath (cableOutline, cable);
        silhouette.addPath (cableOutline);
        drawShadow (g, silhouette, 16, { (int) (mirror * 12.0f), 16 }, 0.6f);

        g.setColour (juce::Colour (0xff111112));
        // A 14 pixel dark stroke, then a 3 pixel light line moved 3 pixels left as a sheen along
        // it.
        g.strokePath (cable, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.strokePath (cable, juce::PathStrokeType (3.0f), juce::AffineTransform::translation (-3.0f, 0.0f));

        // Body: a turned metal tube, shaded across its width.
        const auto bodyBounds = body.getBounds();
        juce::ColourGradient tube (d.body.brighter (0.5f), bodyBounds.getX() + bodyBounds.getWidth() * 0.3f, 0.0f,
                                   d.body.darker (0.7f), bodyBounds.getRight(), 0.0f, false);
        tube.addColour (0.0, d.body.darker (0.3f));
        tube.point1 = tube.point1.transformedBy (t);
        tube.point2 = tube.point2.transformedBy (t);
        g.setGradientFill (tube);
        g.fillPath (body, t);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (body, juce::PathStrokeType (1.5f), t);

        // Connector end and the accent ring below the head.
        juce::Path connector;
        // A 14 unit tall block ending 6 units above the body's bottom, 2 units in from each side
        // of the bottom width.
        connector.addRoundedRectangle (-d.bodyBottomWidth * 0.5f + 2.0f, bodyBounds.getBottom() - 20.0f, d.bodyBottomWidth - 4.0f, 14.0f, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (connector, t);

        juce::Path ring;
        // The ring straddles the join, from 10 units above the head's lower edge to 6 below, 3
        // units wider than the body top on each side. Painted before the head, it is hidden
        // wherever it falls inside the head's outline.
        ring.addRoundedRectangle (-d.bodyTopWidth * 0.5f - 3.0f, d.headHeight * 0.5f - 10.0f, d.bodyTopWidth + 6.0f, 16.0f, 4.0f);
        g.setColour (d.accent);
        g.fillPath (ring, t);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (ring, juce::PathStrokeType (1.2f), t);

        paintGrille (g, d, head, t);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.strokePath (head, juce::PathStrokeType (2.0f), t);

        if (d.head == Head::bigRound || d.head == Head::tallBox)
        {
            // A trim band across the head in the accent colour.
            juce::Path band;
            // The band spans local y minus 5 to 5 across the head's middle. The clip below trims
            // its ends to the head's outline.
            band.addRectangle (-d.headWidth * 0.5f, -5.0f, d.headWidth, 10.0f);
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (head, t);
            g.setColour (d.accent);
            g.fillPath (band, t);
        }

        // The name plate stays upright beside the head, on the side away from the swing.
        const juce::String name (EmbeddedResources::microphoneNames[microphoneIndex]);
        const auto font = captionFont (34.0f, 0.06f);
        const auto plateWidth = (float) font.getStringWidthFloat (name) + 30.0f;
        const auto headReach = juce::jmax (d.headWidth, d.headHeight) * 0.5f * scale;
        // headReach is half the head's larger side after scaling. The plate's near edge sits
        // headReach plus 14 from the centre, toward the mirror side, and its middle sits 0.55
        // headReach higher. For index 0 that is 48.4 across and 18.92 up.
        const auto plateCentre = centre.translated (mirror * (headReach + plateWidth * 0.5f + 14.0f), -headReach * 0.55f);
        auto plate = juce::Rectangle<float> (plateWidth, 46.0f).withCentre (plateCentre);

        // Layers: a shadow 3 pixels lower, the dark plate, an accent border inset by 1, and the
        // name moved down 1 pixel.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (plate.translated (0.0f, 3.0f), 8.0f);
        g.setColour (juce::Colour (0xf0131416));
        g.fillRoundedRectangle (plate, 8.0f);
        g.setColour (Colours::ticked);
        g.drawRoundedRectangle (plate.reduced (1.0f), 7.0f, 2.0f);
        drawCaption (g, name, plate.translated (0.0f, 1.0f), juce::Colour (0xfff2f2f2), 34.0f, juce::Justification::centred, 0.06f);
    }
}
