/*
 * Paints the editor's header strip, the icons of its menu buttons and the information page, using
 * the shared ArtworkStyle helpers. The three builders in the unnamed namespace only return paths
 * fitted into a given rectangle. paintMenuButton picks a path by button index, lays a wide
 * translucent stroke under it when highlighted, then strokes it, or fills it for index 2. The
 * header and the page place their wells, captions and rules at fixed pixel positions rather than
 * in proportion to the area, so they line up only at the size the layout expects.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;

    namespace
    {
        // An arc of radius 0.36 of the width, moved down by 8 percent of that radius, plus a
        // vertical stroke from 6 percent below the top down to the centre. JUCE measures arc
        // angles clockwise from twelve o'clock, so 35 to 325 degrees leaves a 70 degree gap at the
        // top that the stroke runs through.
        juce::Path powerIcon (juce::Rectangle<float> r)
        {
            juce::Path p;
            const auto c = r.getCentre();
            const auto radius = r.getWidth() * 0.36f;
            p.addCentredArc (c.x, c.y + radius * 0.08f, radius, radius, 0.0f,
                             juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
            p.startNewSubPath (c.x, r.getY() + r.getHeight() * 0.06f);
            p.lineTo (c.x, c.y);
            return p;
        }

        // Three points forming an open V, and s mirrors the x offsets so one routine serves both
        // directions. For a 40 x 40 rectangle pointing right, w is 20 and h is 14.4. The path runs
        // from 10 left and 14.4 above the centre, to 10 right of it, then back to 10 left and 14.4
        // below.
        juce::Path chevron (juce::Rectangle<float> r, bool pointsRight)
        {
            juce::Path p;
            const auto w = r.getWidth() * 0.5f;
            const auto h = r.getHeight() * 0.36f;
            const auto c = r.getCentre();
            const auto s = pointsRight ? 1.0f : -1.0f;
            p.startNewSubPath (c.x - s * w * 0.5f, c.y - h);
            p.lineTo (c.x + s * w * 0.5f, c.y);
            p.lineTo (c.x - s * w * 0.5f, c.y + h);
            return p;
        }

        // Fits the text into r on one centred line, using the caption font at 80 percent of r's
        // height. It then converts the glyphs into one outline path for the caller to fill.
        juce::Path letterIcon (const juce::String& letter, juce::Rectangle<float> r)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (captionFont (r.getHeight() * 0.8f, 0.0f), letter,
                                  r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Justification::centred, 1);
            juce::Path p;
            glyphs.createPath (p);
            return p;
        }
    }

    //==============================================================================
    void paintHeader (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The gradient spans the area's full height. A 2 pixel light line along the top and a 3
        // pixel accent band along the bottom are drawn over it.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2d2e32), 0.0f, area.getY(),
                                                 juce::Colour (0xff141517), 0.0f, area.getBottom(), false));
        g.fillRect (area);

        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillRect (area.withHeight (2.0f));
        g.setColour (Colours::ticked.withAlpha (0.9f));
        g.fillRect (area.withTop (area.getBottom() - 3.0f));

        // Button groups sit on shallow wells; the preset display sits in a deeper bezel.
        drawWell (g, { 8.0f, 14.0f, 270.0f, 70.0f }, 10.0f, juce::Colour (0xff1b1c1f));
        // These rectangles, the captions and the dividers are absolute coordinates, not offsets
        // from area, so they only line up when area starts at 0, 0. The rightmost captions end at
        // x 2300.
        drawWell (g, { 604.0f, 14.0f, 1114.0f, 70.0f }, 10.0f, juce::Colour (0xff1b1c1f));
        drawWell (g, { 1740.0f, 20.0f, 176.0f, 60.0f }, 10.0f, juce::Colour (0xff1b1c1f));
        // This well has a smaller radius and a nearly black fill, and it sits inside the second
        // well.
        drawWell (g, { 848.0f, 23.0f, 624.0f, 56.0f }, 6.0f, juce::Colour (0xff060606));

        drawCaption (g, "TARNWICK", { 300.0f, 12.0f, 290.0f, 46.0f }, juce::Colour (0xffe9e9ea), 44.0f,
                     juce::Justification::centredLeft, 0.12f);
        drawCaption (g, "QUELLIN EDITION", { 302.0f, 56.0f, 290.0f, 26.0f }, Colours::ticked, 22.0f,
                     juce::Justification::centredLeft, 0.2f);

        drawCaption (g, "CABINET STUDIO", { 1940.0f, 16.0f, 360.0f, 34.0f }, Colours::caption, 30.0f,
                     juce::Justification::centredRight, 0.16f);
        drawCaption (g, "KESTRINE", { 1940.0f, 52.0f, 360.0f, 28.0f }, Colours::grey, 24.0f,
                     juce::Justification::centredRight, 0.3f);

        // The dividers fall in the gaps between the wells: 290 between 278 and 300, 1728 between
        // 1718 and 1740, and 1926 between 1916 and 1940. Each is a dark 1.5 pixel line with a
        // faint 1 pixel light line just to its right.
        for (auto x : { 290.0f, 1728.0f, 1926.0f })
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRect (juce::Rectangle<float> (x, 16.0f, 1.5f, 66.0f));
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (juce::Rectangle<float> (x + 1.5f, 16.0f, 1.0f, 66.0f));
        }
    }

    void paintMenuButton (juce::Graphics& g, juce::Rectangle<float> area, int index, bool highlighted)
    {
        const auto colour = highlighted ? Colours::ticked : juce::Colour (0xffaeb0b4);
        // The inset is 6 percent of each side but never under 1.5 pixels. The stroke is 8.5
        // percent of the shorter side but never under 2. For a 60 x 50 area that gives an inset of
        // 3.6 by 3 pixels and a 4.25 pixel stroke.
        const auto r = area.reduced (juce::jmax (1.5f, area.getWidth() * 0.06f), juce::jmax (1.5f, area.getHeight() * 0.06f));
        const auto stroke = juce::jmax (2.0f, juce::jmin (area.getWidth(), area.getHeight()) * 0.085f);
        const juce::PathStrokeType pen (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path p;
        // Only index 2 sets this; every other icon is stroked with pen.
        bool filled = false;

        switch (index)
        {
            case 0:  p = powerIcon (r); break;
            case 1:
            {
                // The ring is inset by half the stroke so the stroke stays inside r. The letter is
                // filled here, before the highlight, so the highlight's wide stroke traces only
                // the ring and never the letter.
                p.addEllipse (r.reduced (stroke * 0.5f));
                juce::Path k = letterIcon ("K", r.reduced (r.getWidth() * 0.2f));
                g.setColour (colour);
                g.fillPath (k);
                break;
            }
            case 2:
            {
                const auto cx = r.getCentreX();
                const auto w = r.getWidth() * 0.62f;
                // A circle 62 percent of the width across at the top, and a rounded block starting
                // 4 pixels below it and reaching r's bottom, filled together as one path.
                p.addEllipse (cx - w * 0.5f, r.getY() + 2.0f, w, w);
                p.addRoundedRectangle (cx - w * 0.5f, r.getY() + w + 6.0f, w, r.getBottom() - (r.getY() + w + 6.0f), w * 0.3f);
                filled = true;
                break;
            }
            case 3:
            {
                const auto c = r.getCentre();
                const auto halfW = r.getWidth() * 0.46f;
                const auto top = r.getY() + r.getHeight() * 0.15f;
                const auto bottom = r.getBottom() - r.getHeight() * 0.12f;
                // A symmetric outline of two halves whose top and bottom edges bow through
                // quadratic curves. It closes back at the top middle, and a centre line then runs
                // from there down to the bottom point.
                p.startNewSubPath (c.x, top + 4.0f);
                p.quadraticTo (c.x - halfW * 0.5f, top - 3.0f, c.x - halfW, top + 2.0f);
                p.lineTo (c.x - halfW, bottom - 2.0f);
                p.quadraticTo (c.x - halfW * 0.5f, bottom - 7.0f, c.x, bottom);
                p.quadraticTo (c.x + halfW * 0.5f, bottom - 7.0f, c.x + halfW, bottom - 2.0f);
                p.lineTo (c.x + halfW, top + 2.0f);
                p.quadraticTo (c.x + halfW * 0.5f, top - 3.0f, c.x, top + 4.0f);
                p.lineTo (c.x, bottom);
                break;
            }
            case 4:
            {
                // Folder with an arrow coming out of it.
                const auto body = r.withTrimmedTop (r.getHeight() * 0.42f);
                p.startNewSubPath (body.getX(), body.getY());
                p.lineTo (body.getX() + body.getWidth() * 0.3f, body.getY());
                p.lineTo (body.getX() + body.getWidth() * 0.38f, body.getY() + 4.0f);
                p.lineTo (body.getRight(), body.getY() + 4.0f);
                p.lineTo (body.getRight(), body.getBottom());
                p.lineTo (body.getX(), body.getBottom());
                p.closeSubPath();
                const auto cx = r.getCentreX();
                p.startNewSubPath (cx, body.getY() + body.getHeight() * 0.55f);
                p.lineTo (cx, r.getY() + 2.0f);
                p.startNewSubPath (cx - 7.0f, r.getY() + 9.0f);
                p.lineTo (cx, r.getY() + 2.0f);
                p.lineTo (cx + 7.0f, r.getY() + 9.0f);
                break;
            }
            case 5:
                for (int i = 0; i < 3; ++i)
                {
                    // Three lines at 22, 50 and 78 percent of the height, each stopping 3 pixels
                    // short of r's sides.
                    const auto y = r.getY() + r.getHeight() * (0.22f + 0.28f * (float) i);
                    p.startNewSubPath (r.getX() + 3.0f, y);
                    p.lineTo (r.getRight() - 3.0f, y);
                }
                break;
            case 6:  p = chevron (r, false); break;
            case 7:  p = chevron (r, true); break;
            case 8:
            {
                // Tray with an arrow going into it.
                const auto cx = r.getCentreX();
                const auto trayTop = r.getY() + r.getHeight() * 0.58f;
                p.startNewSubPath (r.getX() + 2.0f, trayTop);
                p.lineTo (r.getX() + 2.0f, r.getBottom() - 2.0f);
                p.lineTo (r.getRight() - 2.0f, r.getBottom() - 2.0f);
                p.lineTo (r.getRight() - 2.0f, trayTop);
                // The shaft runs from the top down to 4 pixels below the tray's upper edge. The
                // two arrowhead strokes rise outward from that end, so the arrow points into the
                // tray.
                p.startNewSubPath (cx, r.getY() + 2.0f);
                p.lineTo (cx, trayTop + 4.0f);
                p.startNewSubPath (cx - 8.0f, trayTop - 4.0f);
                p.lineTo (cx, trayTop + 4.0f);
                p.lineTo (cx + 8.0f, trayTop - 4.0f);
                break;
            }
            case 9:
            {
                // Open strokes only: a line across at 20 percent of the height, a handle 36
                // percent of the width standing on it, a body that narrows toward the bottom, and
                // two upright lines inside at 38 and 62 percent across.
                const auto lidY = r.getY() + r.getHeight() * 0.2f;
                p.startNewSubPath (r.getX() + 1.0f, lidY);
                p.lineTo (r.getRight() - 1.0f, lidY);
                p.startNewSubPath (r.getCentreX() - r.getWidth() * 0.18f, lidY);
                p.lineTo (r.getCentreX() - r.getWidth() * 0.18f, r.getY() + 2.0f);
                p.lineTo (r.getCentreX() + r.getWidth() * 0.18f, r.getY() + 2.0f);
                p.lineTo (r.getCentreX() + r.getWidth() * 0.18f, lidY);
                p.startNewSubPath (r.getX() + r.getWidth() * 0.14f, lidY + 3.0f);
                p.lineTo (r.getX() + r.getWidth() * 0.22f, r.getBottom() - 1.0f);
                p.lineTo (r.getRight() - r.getWidth() * 0.22f, r.getBottom() - 1.0f);
                p.lineTo (r.getRight() - r.getWidth() * 0.14f, lidY + 3.0f);

                for (float t : { 0.38f, 0.62f })
                {
                    p.startNewSubPath (r.getX() + r.getWidth() * t, lidY + 8.0f);
                    p.lineTo (r.getX() + r.getWidth() * t, r.getBottom() - 7.0f);
                }
                break;
            }
            case 10:
            case 12:
            {
                // The frame is inset by half the stroke. The letter is A for index 10 and B for
                // index 12, and it is filled at once in the plain colour, so, as with index 1, the
                // highlight stroke does not touch it.
                p.addRoundedRectangle (r.reduced (stroke * 0.5f), 5.0f);
                g.setColour (colour);
                g.fillPath (letterIcon (index == 10 ? "A" : "B", r.reduced (r.getWidth() * 0.18f, r.getHeight() * 0.14f)));
                break;
            }
            case 11:
            {
                // Two opposed arrows: one memory copied into the other.
                const auto top = r.getY() + r.getHeight() * 0.32f;
                const auto bottom = r.getY() + r.getHeight() * 0.70f;
                p.startNewSubPath (r.getX() + 2.0f, top);
                p.lineTo (r.getRight() - 3.0f, top);
                p.startNewSubPath (r.getRight() - 9.0f, top - 6.0f);
                p.lineTo (r.getRight() - 3.0f, top);
                p.lineTo (r.getRight() - 9.0f, top + 6.0f);
                p.startNewSubPath (r.getRight() - 2.0f, bottom);
                p.lineTo (r.getX() + 3.0f, bottom);
                p.startNewSubPath (r.getX() + 9.0f, bottom - 6.0f);
                p.lineTo (r.getX() + 3.0f, bottom);
                p.lineTo (r.getX() + 9.0f, bottom + 6.0f);
                break;
            }
            // Any other index leaves p empty, so the strokes below paint nothing.
            default: break;
        }

        // A stroke 2.6 times wider at quarter alpha, drawn first so the icon lands on top of it.
        // It follows the outline even for the filled icon.
        if (highlighted)
        {
            g.setColour (Colours::ticked.withAlpha (0.25f));
            g.strokePath (p, juce::PathStrokeType (stroke * 2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (colour);

        if (filled)
            g.fillPath (p);
        else
            g.strokePath (p, pen);
    }

    //==============================================================================
    void paintInfoPage (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The page's rounded shape, moved 3 pixels down at half alpha and drawn before the plate,
        // so only its lower lip shows.
        auto page = area.reduced (6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (page.translated (0.0f, 3.0f), 34.0f);
        drawPlate (g, page, 32.0f, juce::Colour (0xff2c2d31), juce::Colour (0xff18191b));

        // The top 340 pixels of the page, inset by 36 on every side, form a recessed field behind
        // the title.
        auto band = page.withHeight (340.0f).reduced (36.0f, 36.0f);
        drawWell (g, band, 18.0f, juce::Colour (0xff101113));

        drawCaption (g, "TARNWICK", { 80.0f, 60.0f, 900.0f, 110.0f }, juce::Colour (0xffeeeeef), 104.0f,
                     juce::Justification::centredLeft, 0.12f);
        drawCaption (g, "QUELLIN EDITION", { 84.0f, 168.0f, 600.0f, 44.0f }, Colours::ticked, 40.0f,
                     juce::Justification::centredLeft, 0.22f);

        // The window writes the version number left-aligned and vertically centred in a 50 x 50
        // box at 353, 88 of itself: at its 0.4 scale a 125 x 125 box at 882.5, 220 of this page,
        // whose middle line is 282.5. The caption sits on that line and stops just before it.
        drawCaption (g, "VERSION", { 600.0f, 262.5f, 268.0f, 40.0f }, Colours::grey, 32.0f,
                     juce::Justification::centredRight, 0.2f);

        // y is the top of the next text line and starts below the band. The lambda captures it by
        // reference, so each call moves it on.
        auto y = 360.0f;
        auto line = [&] (const juce::String& text, float height, juce::Colour colour, float gapAfter)
        {
            // Each box is 1.15 times the font height, and y then moves past the box plus gapAfter.
            // For example, the first line at 44 starts at 360 and leaves y at 428.6. The next two,
            // at 34, move it to 471.7 and then 550.8, where the first rule is drawn.
            drawCaption (g, text, { 84.0f, y, 924.0f, height * 1.15f }, colour, height, juce::Justification::centredLeft, 0.04f);
            y += height * 1.15f + gapAfter;
        };

        line ("GUITAR CABINET SIMULATION", 44.0f, Colours::caption, 18.0f);
        line ("Two cabinet slots, 35 cabinets, 12 microphones,", 34.0f, Colours::dimCaption, 4.0f);
        line ("three angles and 39 positions for every microphone.", 34.0f, Colours::dimCaption, 40.0f);

        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (juce::Rectangle<float> (84.0f, y, 924.0f, 2.0f));
        // After the rule, 40 pixels of space come before the next heading, which starts at 590.8.
        y += 40.0f;

        line ("SLOTS", 36.0f, Colours::ticked, 8.0f);
        line ("Choose a cabinet and a microphone, then place the", 32.0f, Colours::dimCaption, 4.0f);
        line ("microphone with the aim control, the arrow pad or", 32.0f, Colours::dimCaption, 4.0f);
        line ("by dragging across the cabinet picture.", 32.0f, Colours::dimCaption, 36.0f);

        line ("EASY MODE", 36.0f, Colours::ticked, 8.0f);
        line ("One slider moves the microphone from the edge of", 32.0f, Colours::dimCaption, 4.0f);
        line ("the cone (dark) to its centre (bright).", 32.0f, Colours::dimCaption, 36.0f);

        line ("PRESETS AND COMPARE", 36.0f, Colours::ticked, 8.0f);
        line ("Step through presets in the display, save your own,", 32.0f, Colours::dimCaption, 4.0f);
        line ("and switch between the memories A and B.", 32.0f, Colours::dimCaption, 40.0f);

        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (juce::Rectangle<float> (84.0f, y, 924.0f, 2.0f));

        // Below the rule, left of the maker's name, the page stays blank: the window writes the
        // typefaces' credits there (InfoWindow::getCreditsArea, 33, 456, 235 x 42 of the window).

        drawCaption (g, "KESTRINE", { 84.0f, area.getBottom() - 120.0f, 924.0f, 60.0f }, Colours::caption, 48.0f,
                     juce::Justification::centredRight, 0.3f);
    }
}
