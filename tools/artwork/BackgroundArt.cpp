/*
 * Paints the fixed artwork behind the editor's live widgets: a dark gradient, faint horizontal
 * lines, then both slot panels and the centre column with their plates, screws, wells, knob
 * scales, meter beds, slider tracks and captions. Every position comes from the EditorLayout
 * functions (slotPanel, slotControls, centreControls, knobCentre, knobRadius, meterSegment) plus
 * pixel offsets written here, so the art lines up with a widget only while both agree.
 * paintEditorBackground installs the transform that lets every helper work in editor pixels, and
 * the helpers rely on it. Within each panel, shadows go down before plates and plates before
 * anything drawn on them.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "EditorLayout.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;
    using namespace EditorLayout;

    namespace
    {
        // Default caption height for label, in editor pixels.
        constexpr float captionHeight = 11.0f;

        // Layout functions return integer rectangles; drawing is done in float.
        juce::Rectangle<float> f (juce::Rectangle<int> r) { return r.toFloat(); }

        // Centres a box of the given width and height + 3 on the point and sets the text in it
        // with wider tracking (0.08) than drawCaption's default.
        void label (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float width = 80.0f,
                    juce::Colour colour = Colours::caption, float height = captionHeight)
        {
            drawCaption (g, text, juce::Rectangle<float> (width, height + 3.0f).withCentre (centre), colour, height,
                         juce::Justification::centred, 0.08f);
        }

        /** Scale around a knob: eleven ticks over the knob's 234-degree travel. */
        void knobScale (juce::Graphics& g, juce::Point<float> centre, float radius)
        {
            // JUCE measures these angles clockwise from straight up, so -117 to +117 degrees is
            // symmetric about the top and spans the 234-degree travel.
            const auto start = juce::degreesToRadians (-117.0f);
            const auto end = juce::degreesToRadians (117.0f);

            // The recess the knob stands in.
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // The recess is 2 pixels wider than the knob and 0.8 pixels lower, so it shows mostly
            // below the knob like a shadow.
            g.fillEllipse (juce::Rectangle<float> (2.0f * (radius + 2.0f), 2.0f * (radius + 2.0f)).withCentre (centre.translated (0.0f, 0.8f)));

            for (int i = 0; i <= 10; ++i)
            {
                // Eleven ticks, ten gaps of 23.4 degrees: i = 0 gives -117, i = 5 gives 0 (top
                // centre), i = 10 gives +117.
                const auto angle = start + (end - start) * (float) i / 10.0f;
                // The two ends and the centre are major ticks: longer (reaching radius + 7 instead
                // of + 5), thicker and lighter.
                const auto major = i == 0 || i == 5 || i == 10;
                g.setColour (major ? Colours::caption : Colours::grey);
                g.drawLine (juce::Line<float> (centre.getPointOnCircumference (radius + 2.5f, angle),
                                               centre.getPointOnCircumference (radius + (major ? 7.0f : 5.0f), angle)),
                            major ? 1.4f : 1.0f);
            }
        }

        // Box for a selector's name: a dark rim 1.5 pixels outside it, then a face that darkens
        // toward the top edge.
        void selectorBox (juce::Graphics& g, juce::Rectangle<float> box)
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRoundedRectangle (box.expanded (1.5f), 3.5f);
            // The gradient ends at 40% of the height, so the lower 60% is plain selectorFace.
            g.setGradientFill (juce::ColourGradient (Colours::selectorFace.darker (0.12f), box.getX(), box.getY(),
                                                     Colours::selectorFace, box.getX(), box.getY() + box.getHeight() * 0.4f, false));
            g.fillRoundedRectangle (box, 2.5f);

            // The arrow lives in the strip the name's label leaves free on the right.
            const auto c = juce::Point<float> (box.getRight() - 6.0f, box.getCentreY());
            juce::Path arrow;
            arrow.addTriangle (c.x - 3.5f, c.y - 2.0f, c.x + 3.5f, c.y - 2.0f, c.x, c.y + 2.5f);
            g.setColour (juce::Colour (0xff3a3b3e));
            g.fillPath (arrow);
        }

        // The well is 2 pixels wider on each side and 1 taller than the meter; the eleven unlit
        // segments are drawn on top of it.
        void meterBed (juce::Graphics& g, juce::Rectangle<int> meter)
        {
            drawWell (g, f (meter).expanded (2.0f, 1.0f), 3.0f, juce::Colour (0xff0c0c0d));

            for (int i = 1; i <= 11; ++i)
            {
                // Segments are numbered from 1 to 11 in meterSegment's terms.
                const auto seg = meterSegment (meter, i);
                // Shrinking each side by a 23rd of the width leaves a dark gap between
                // neighbouring segments.
                drawLedSegment (g, seg.reduced (seg.getWidth() / 23.0f), Colours::ledOff, false);
            }
        }

        /** The horizontal track of a picture thumb: the thumb's centre runs from x0 to x1 at y. */
        void horizontalTrack (juce::Graphics& g, float x0, float x1, float y, int ticks)
        {
            // The well reaches 4 pixels past each end of the thumb's travel and is 5 tall, centred
            // on y.
            drawWell (g, { x0 - 4.0f, y - 2.5f, x1 - x0 + 8.0f, 5.0f }, 2.5f);

            for (int i = 0; i < ticks; ++i)
            {
                // Callers pass at least two ticks, so the first lands on x0 and the last on x1;
                // with 3 ticks they fall at x0, the midpoint and x1.
                const auto x = x0 + (x1 - x0) * (float) i / (float) (ticks - 1);
                g.setColour (Colours::grey);
                g.fillRect (juce::Rectangle<float> (x - 0.6f, y + 5.0f, 1.2f, 3.5f));
            }
        }

        // Draws one slot panel; slot 1 and slot 2 take their geometry from slotPanel and
        // slotControls.
        void slotPanelArt (juce::Graphics& g, int slot)
        {
            const auto panel = f (slotPanel (slot));
            const auto c = slotControls (slot);

            // Drop shadow 1.5 pixels below the plate, drawn first so the plate covers all but its
            // lower edge.
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (panel.translated (0.0f, 1.5f), 7.0f);
            drawPlate (g, panel, 7.0f, juce::Colour (0xff2e2f33), juce::Colour (0xff222326));

            // Each screw is moved 6.5 pixels from its corner toward the panel's centre on both
            // axes.
            for (auto corner : { panel.getTopLeft(), panel.getTopRight(), panel.getBottomLeft(), panel.getBottomRight() })
                drawScrew (g, corner + juce::Point<float> (corner.x < panel.getCentreX() ? 6.5f : -6.5f,
                                                           corner.y < panel.getCentreY() ? 6.5f : -6.5f), 2.6f, 0.8f);

            // Selectors, captioned above.
            selectorBox (g, f (c.cabinetSelector));
            selectorBox (g, f (c.microphoneSelector));
            drawCaption (g, "CABINET", f (c.cabinetSelector).withY ((float) c.cabinetSelector.getY() - 11.0f).withHeight (10.0f),
                         Colours::dimCaption, 9.5f, juce::Justification::centredLeft, 0.12f);
            drawCaption (g, "MIC", f (c.microphoneSelector).withY ((float) c.microphoneSelector.getY() - 11.0f).withHeight (10.0f),
                         Colours::dimCaption, 9.5f, juce::Justification::centredLeft, 0.12f);
            // The slot's name sits 50 pixels in from the right edge for slot 1 and from the left
            // edge for slot 2, level with the selector captions.
            drawCaption (g, "SLOT " + juce::String (slot),
                         juce::Rectangle<float> (60.0f, 10.0f).withCentre ({ slot == 1 ? panel.getRight() - 50.0f : panel.getX() + 50.0f,
                                                                              (float) c.cabinetSelector.getY() - 6.0f }),
                         Colours::ticked, 10.0f, juce::Justification::centred, 0.25f);

            // The window the cabinet and microphone are seen through.
            drawWell (g, f (c.pictureArea).expanded (3.0f), 4.0f, juce::Colour (0xff0b0b0c));

            // Aim control: the marker's thirteen places (x 0, 5, 11 ... 71 at 28 wide) over a track.
            {
                const auto a = f (c.aimJoystick);
                label (g, "MIC POSITION", { a.getCentreX(), a.getY() + 14.0f }, 96.0f, Colours::caption, 10.0f);
                drawWell (g, { a.getX() + 1.0f, a.getY() + 33.0f, a.getWidth() - 2.0f, 32.0f }, 5.0f, juce::Colour (0xff0e0e0f));

                for (int v = -6; v <= 6; ++v)
                {
                    // The marker's place is truncated to whole pixels: v = -6 gives (int) -0.21 =
                    // 0, v = -5 gives 5, v = 0 gives 35, v = 6 gives 71; the 14 then moves it into
                    // the widget.
                    const auto x = a.getX() + (float) (int) (2.0f * (3.0f * (float) v) + 35.79f) + 14.0f;
                    const auto major = v == -6 || v == 0 || v == 6;
                    g.setColour (major ? Colours::caption : Colours::grey);
                    g.fillRect (juce::Rectangle<float> (x - 0.6f, a.getY() + 67.0f, 1.2f, major ? 5.0f : 3.0f));
                }

                // L, C and R stand under the major ticks at 0, 35 and 71, each plus 14.
                label (g, "L", { a.getX() + 14.0f, a.getY() + 80.0f }, 12.0f, Colours::dimCaption, 9.5f);
                label (g, "C", { a.getX() + 49.0f, a.getY() + 80.0f }, 12.0f, Colours::dimCaption, 9.5f);
                label (g, "R", { a.getX() + 85.0f, a.getY() + 80.0f }, 12.0f, Colours::dimCaption, 9.5f);
            }

            // Arrow pad: the stick's well and the four arrows the invisible buttons light up.
            {
                const auto pad = f (c.arrowJoystick);
                // The stick's well is centred 47 across and 49 down inside the pad.
                const auto stickCentre = pad.getPosition() + juce::Point<float> (47.0f, 49.0f);
                drawWell (g, juce::Rectangle<float> (50.0f, 50.0f).withCentre (stickCentre), 25.0f, juce::Colour (0xff121314));
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                g.drawEllipse (juce::Rectangle<float> (36.0f, 36.0f).withCentre (stickCentre), 1.0f);

                // The triangle (2.44, 2) (2.44, 16) (14.56, 9) of an arrow button, turned and moved
                // as each arrow component's transform does.
                const juce::AffineTransform transforms[] =
                {
                    juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (38.0f, 23.0f),
                    juce::AffineTransform::rotation (juce::MathConstants<float>::pi).translated (22.0f, 58.0f),
                    juce::AffineTransform::translation (73.0f, 40.0f),
                    juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (56.0f, 74.0f)
                };

                // Each arrow gets a shadow one pixel lower, a grey fill and a thin
                // half-transparent orange outline, in that order.
                for (const auto& t : transforms)
                {
                    juce::Path arrow;
                    arrow.addTriangle (2.44f, 2.0f, 2.44f, 16.0f, 14.56f, 9.0f);
                    // The transforms are relative to the pad, so the pad's position is added to
                    // place them in editor pixels.
                    const auto placed = t.translated (pad.getPosition());
                    g.setColour (juce::Colours::black.withAlpha (0.55f));
                    g.fillPath (arrow, placed.translated (0.0f, 1.0f));
                    g.setColour (juce::Colour (0xff45464b));
                    g.fillPath (arrow, placed);
                    g.setColour (Colours::ticked.withAlpha (0.5f));
                    g.strokePath (arrow, juce::PathStrokeType (0.8f), placed);
                }
            }

            // Angle slider: JUCE's default layout keeps a 12-pixel thumb margin at each end.
            {
                const auto s = f (c.micDegreeSlider);
                // The track's ends match the thumb's centre at the slider's two extremes, 12
                // pixels in from each side.
                const auto x0 = s.getX() + 12.0f;
                const auto x1 = s.getRight() - 12.0f;
                const auto y = s.getY() + 15.5f;
                horizontalTrack (g, x0, x1, y, 3);
                label (g, "MIC ANGLE", { s.getCentreX(), s.getY() - 6.0f }, 90.0f, Colours::caption, 10.0f);
                // End labels sit 19 pixels outside the thumb's travel, centred on the track's
                // line.
                label (g, "0", { x0 - 19.0f, y }, 10.0f, Colours::dimCaption, 9.5f);
                label (g, "2", { x1 + 19.0f, y }, 10.0f, Colours::dimCaption, 9.5f);
            }

            // Polarity slider: the thumb's centre runs from x 20 to x 35 at y 13 of the widget.
            {
                const auto s = f (c.phaseSlider);
                const auto y = s.getY() + 13.0f;
                // A 15-pixel track with only its two end ticks, one per polarity.
                horizontalTrack (g, s.getX() + 20.0f, s.getX() + 35.0f, y, 2);
                label (g, "PHASE", { s.getX() + 27.5f, s.getY() + 30.0f }, 50.0f, Colours::caption, 10.0f);
                label (g, "0", { s.getX() + 6.0f, y }, 12.0f, Colours::dimCaption, 9.0f);
                label (g, "180", { s.getX() + 53.0f, y }, 18.0f, Colours::dimCaption, 9.0f);
            }

            // The meter bed is drawn before its caption, which sits 9 pixels below the meter.
            meterBed (g, c.slotMeter);
            label (g, "SLOT LEVEL", { (float) c.slotMeter.getCentreX(), (float) c.slotMeter.getBottom() + 9.0f }, 90.0f,
                   Colours::dimCaption, 9.5f);

            // Order must match slotControls' knobs array, whose five entries are read by index.
            const char* knobNames[] = { "VOLUME", "PAN", "OFFSET", "LOW CUT", "HIGH CUT" };

            for (int i = 0; i < 5; ++i)
            {
                const auto centre = knobCentre (c.knobs[i], KnobLook::regular);
                knobScale (g, centre, knobRadius (KnobLook::regular));
                // Knob names are centred 41.5 pixels below each knob's centre.
                label (g, knobNames[i], centre.translated (0.0f, 41.5f), 70.0f);
            }

        }

        void centreColumnArt (juce::Graphics& g)
        {
            const auto c = centreControls();
            // The column fills the gap between the two slot panels, 4 pixels clear of each, from y
            // 60 with a fixed height of 476.
            const auto column = juce::Rectangle<float> (f (slotPanel (1)).getRight() + 4.0f, 60.0f,
                                                        f (slotPanel (2)).getX() - f (slotPanel (1)).getRight() - 8.0f, 476.0f);

            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (column.translated (0.0f, 1.5f), 7.0f);
            drawPlate (g, column, 7.0f, juce::Colour (0xff2b2c30), juce::Colour (0xff1f2023));

            // Header at y 75 with an orange rule at y 84, 20 pixels in from each side of the
            // column.
            label (g, "TONE", { column.getCentreX(), 75.0f }, 120.0f, Colours::ticked, 11.0f);
            g.setColour (Colours::ticked.withAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> (column.getX() + 20.0f, 84.0f, column.getWidth() - 40.0f, 1.0f));

            // labelDy moves the name from the knob's centre: positive puts it below (the small
            // knobs), negative above (the big volume knob).
            struct KnobArt { juce::Rectangle<int> widget; KnobLook look; const char* name; float labelDy; };
            const KnobArt knobs[] = { { c.bass, KnobLook::small, "BASS", 34.0f },
                                      { c.mid, KnobLook::small, "MID", 34.0f },
                                      { c.treble, KnobLook::small, "TREBLE", 34.0f },
                                      { c.freq, KnobLook::small, "FREQ", 34.0f },
                                      { c.gain, KnobLook::small, "GAIN", 34.0f },
                                      { c.volume, KnobLook::big, "VOLUME", -41.0f } };

            for (const auto& k : knobs)
            {
                const auto centre = knobCentre (k.widget, k.look);
                knobScale (g, centre, knobRadius (k.look));
                label (g, k.name, centre.translated (0.0f, k.labelDy), 70.0f);
            }

            // Only a caption is drawn here, 6 pixels above the listen control.
            label (g, "LISTEN BAND", { (float) c.listen.getCentreX(), (float) c.listen.getY() - 6.0f }, 90.0f,
                   Colours::dimCaption, 9.0f);

            // Balance slider: the thumb's centre runs from x 20 to x 173 at y 13 of the widget.
            {
                const auto s = f (c.mix);
                const auto y = s.getY() + 13.0f;
                // Eleven ticks over 153 pixels of thumb travel fall every 15.3 pixels.
                horizontalTrack (g, s.getX() + 20.0f, s.getX() + 173.0f, y, 11);
                label (g, "SLOT 1", { s.getX() + 20.0f, y + 21.0f }, 40.0f, Colours::caption, 9.5f);
                label (g, "SLOT 2", { s.getX() + 173.0f, y + 21.0f }, 40.0f, Colours::caption, 9.5f);
            }

            meterBed (g, c.leftMeter);
            meterBed (g, c.rightMeter);
            // The channel letters are centred 7 pixels left of each meter.
            label (g, "L", { (float) c.leftMeter.getX() - 7.0f, (float) c.leftMeter.getCentreY() }, 10.0f, Colours::dimCaption, 9.5f);
            label (g, "R", { (float) c.rightMeter.getX() - 7.0f, (float) c.rightMeter.getCentreY() }, 10.0f, Colours::dimCaption, 9.5f);
            label (g, "OUTPUT", { (float) c.leftMeter.getCentreX(), (float) c.leftMeter.getY() - 6.0f }, 60.0f, Colours::caption, 10.0f);
        }
    }

    // Fills the whole area in the picture's own pixels, then draws everything else in editor
    // pixels.
    void paintEditorBackground (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The gradient runs vertically from the area's top to its bottom, before any transform is
        // applied.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1f22), 0.0f, area.getY(),
                                                 juce::Colour (0xff121315), 0.0f, area.getBottom(), false));
        g.fillRect (area);

        // Everything below is drawn in editor pixels: background pixel (2x, 2(y - 47)).
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) -menuBarHeight).scaled (2.0f));

        // Very faint white, so the lines read as texture rather than marks.
        g.setColour (juce::Colours::white.withAlpha (0.018f));

        // Under the transform a line every 1.5 editor pixels, 0.5 tall, is one background pixel
        // out of every three; the first line is at menuBarHeight, which maps to background y 0.
        for (float y = (float) menuBarHeight; y < (float) editorHeight; y += 1.5f)
            g.fillRect (juce::Rectangle<float> (0.0f, y, (float) editorWidth, 0.5f));

        // Both panels first, then the column between them.
        slotPanelArt (g, 1);
        slotPanelArt (g, 2);
        centreColumnArt (g);
    }
}
