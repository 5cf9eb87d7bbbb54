/*
 * Paints the overlay for a bypassed slot, the overlay for a slot in easy mode, and the easy-mode
 * side panel. Each draws straight into the area's coordinates with the ArtworkStyle plate, well
 * and caption helpers. The easy-mode pictures set their titles from x 0 and the panel puts its
 * track and ticks at fixed pixels, so they line up only at the size they are made for.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;

    namespace
    {
        // An arc with a 70 degree gap at the top and a stroke crossing the gap from 1.2 radius to
        // 0.2 radius above the centre. For a radius of 40, the stroke runs from 48 to 8 above it.
        juce::Path powerSymbol (juce::Point<float> c, float radius)
        {
            juce::Path p;
            p.addCentredArc (c.x, c.y, radius, radius, 0.0f, juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
            p.startNewSubPath (c.x, c.y - radius * 1.2f);
            p.lineTo (c.x, c.y - radius * 0.2f);
            return p;
        }
    }

    void paintBypassOverlay (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Transparent around a card: the overlay fills with light grey first, so the margin reads
        // as a covered, inactive picture.
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.setColour (juce::Colours::black.withAlpha (0.07f));

            for (float x = -area.getHeight(); x < area.getWidth(); x += 36.0f)
                g.drawLine (x, area.getBottom(), x + area.getHeight(), area.getY(), 10.0f);
        }

        // A 540 x 300 card centred on the area, whose shadow is 6 pixels lower and 4 pixels larger
        // all round.
        auto card = juce::Rectangle<float> (540.0f, 300.0f).withCentre (area.getCentre());
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (card.translated (0.0f, 6.0f).expanded (4.0f), 26.0f);
        drawPlate (g, card, 24.0f, juce::Colour (0xff303135), juce::Colour (0xff1a1b1d));

        const auto iconCentre = juce::Point<float> (card.getCentreX(), card.getY() + 92.0f);
        g.setColour (Colours::value.withAlpha (0.25f));
        // The symbol is stroked twice: 20 pixels wide at quarter alpha as a glow, then 10 pixels
        // solid on top.
        g.strokePath (powerSymbol (iconCentre, 40.0f), juce::PathStrokeType (20.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (Colours::value);
        g.strokePath (powerSymbol (iconCentre, 40.0f), juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        drawCaption (g, "SLOT BYPASSED", card.withTrimmedTop (160.0f).withHeight (66.0f), juce::Colour (0xffe9e9ea), 56.0f,
                     juce::Justification::centred, 0.1f);
        drawCaption (g, "switch BYPASS off to hear it", card.withTrimmedTop (226.0f).withHeight (44.0f), Colours::grey, 30.0f,
                     juce::Justification::centred, 0.04f);
    }

    void paintEasyOverlay (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2b2f), area.getCentreX(), area.getY(),
                                                 juce::Colour (0xff141517), area.getCentreX(), area.getBottom(), false));
        g.fillRect (area);

        // A speaker in outline with the path the easy-mode slider sweeps the microphone along.
        const auto c = area.getCentre().translated (0.0f, 30.0f);
        const auto r = 190.0f;
        g.setColour (juce::Colours::white.withAlpha (0.12f));

        for (auto f : { 1.0f, 0.86f, 0.3f })
            g.drawEllipse (juce::Rectangle<float> (2.0f * r * f, 2.0f * r * f).withCentre (c), 3.0f);

        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r * 0.3f, 2.0f * r * 0.3f).withCentre (c));

        juce::Path sweep;
        // The sweep runs from 0.82 r to 0.12 r right of the centre, 155.8 to 22.8 pixels, dashed
        // 18 on and 14 off.
        sweep.startNewSubPath (c.x + r * 0.82f, c.y);
        sweep.lineTo (c.x + r * 0.12f, c.y);
        const juce::PathStrokeType line (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        juce::Path dashed;
        const float dashes[] = { 18.0f, 14.0f };
        line.createDashedStroke (dashed, sweep, dashes, 2);
        g.setColour (Colours::ticked);
        g.fillPath (dashed);

        juce::Path head;
        // The arrowhead's tip lies 4 pixels past the sweep's inner end; it is 30 long and 36 tall
        // and points toward the centre.
        head.addTriangle (c.x + r * 0.12f - 4.0f, c.y, c.x + r * 0.12f + 26.0f, c.y - 18.0f, c.x + r * 0.12f + 26.0f, c.y + 18.0f);
        g.fillPath (head);

        for (int i = 0; i <= 10; ++i)
        {
            // Eleven dots step 0.07 r from 0.82 r, so i 10 lands on 0.12 r, the sweep's inner end.
            // The two end dots are full colour, and all of them sit 34 pixels below the line.
            const auto x = c.x + r * (0.82f - 0.07f * (float) i);
            g.setColour (i == 0 || i == 10 ? Colours::ticked : Colours::ticked.withAlpha (0.55f));
            g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ x, c.y + 34.0f }));
        }

        drawCaption (g, "EDGE", { c.x + r * 0.62f, c.y + 52.0f, 120.0f, 36.0f }, Colours::grey, 28.0f, juce::Justification::centred, 0.1f);
        drawCaption (g, "CENTRE", { c.x - 50.0f, c.y + 52.0f, 130.0f, 36.0f }, Colours::grey, 28.0f, juce::Justification::centred, 0.1f);

        // The titles are centred across x 0 to the area's width.
        drawCaption (g, "EASY MODE", { 0.0f, 40.0f, area.getWidth(), 80.0f }, juce::Colour (0xffeeeeef), 70.0f,
                     juce::Justification::centred, 0.14f);
        drawCaption (g, "the slider beside the picture places the microphone", { 0.0f, 118.0f, area.getWidth(), 40.0f },
                     Colours::caption, 28.0f, juce::Justification::centred, 0.03f);

        g.setColour (Colours::ticked);
        // An accent bar 40 percent of the width, centred, at y 170.
        g.fillRect (juce::Rectangle<float> (area.getWidth() * 0.3f, 170.0f, area.getWidth() * 0.4f, 4.0f));
    }

    void paintEasyModePanel (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The panel shows this picture scaled by about 0.515: the slider's thumb runs along x 147
        // from y 158 (top, 10) to y 533 (bottom, 0), and the panel's switch sits at y 583..647.
        auto panel = area.reduced (4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (panel.translated (0.0f, 3.0f), 22.0f);
        drawPlate (g, panel, 20.0f, juce::Colour (0xff303135), juce::Colour (0xff1b1c1f));

        drawCaption (g, "EASY", { 0.0f, 26.0f, area.getWidth(), 40.0f }, juce::Colour (0xffeeeeef), 38.0f, juce::Justification::centred, 0.18f);
        drawCaption (g, "MODE", { 0.0f, 64.0f, area.getWidth(), 34.0f }, Colours::ticked, 30.0f, juce::Justification::centred, 0.3f);

        const auto trackX = 147.0f;
        const auto top = 158.0f;
        const auto bottom = 533.0f;

        // A well 14 wide and 28 longer than the thumb's travel, centred on the track: 403 tall
        // around 147, 345.5.
        drawWell (g, juce::Rectangle<float> (14.0f, bottom - top + 28.0f).withCentre ({ trackX, (top + bottom) * 0.5f }), 7.0f);

        // Ticks and numbers to the right of the thumb's reach (it is 116 pixels wide here).
        for (int i = 0; i <= 10; ++i)
        {
            // Tick 0 sits at y 533 and tick 10 at 158, 37.5 pixels apart. Only 0, 5 and 10 are
            // major, longer and numbered.
            const auto y = bottom - (bottom - top) * (float) i / 10.0f;
            const auto major = i % 5 == 0;
            g.setColour (major ? Colours::caption : Colours::grey);
            // Ticks start 62 right of the track, 4 pixels beyond half of the 116 pixel thumb.
            g.fillRect (juce::Rectangle<float> (trackX + 62.0f, y - 1.5f, major ? 26.0f : 16.0f, 3.0f));

            if (major)
                drawCaption (g, juce::String (i), { trackX + 88.0f, y - 13.0f, 36.0f, 26.0f }, Colours::caption, 22.0f,
                             juce::Justification::centred, 0.0f);
        }

        // The two ends of the sweep, written up the left edge.
        auto sideLabel = [&g] (const juce::String& text, float centreY)
        {
            juce::Graphics::ScopedSaveState saved (g);
            // Rotating by minus a quarter turn makes the text read bottom to top. The translation
            // puts the origin at x 58, centreY, and the caption box is centred on it.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (58.0f, centreY));
            drawCaption (g, text, { -90.0f, -16.0f, 180.0f, 32.0f }, Colours::caption, 26.0f, juce::Justification::centred, 0.2f);
        };

        // BRIGHT is centred at y 228 and DARK at y 473.
        sideLabel ("BRIGHT", top + 70.0f);
        sideLabel ("DARK", bottom - 60.0f);

        g.setColour (Colours::ticked);
        juce::Path arrow;
        // Both arrows sit on x 58 under the labels. The first has its apex at 308 above a base at
        // 326, pointing up toward BRIGHT. The second has its apex at 403 below a base at 385,
        // pointing down toward DARK.
        arrow.addTriangle (58.0f, top + 150.0f, 48.0f, top + 168.0f, 68.0f, top + 168.0f);
        arrow.addTriangle (58.0f, bottom - 130.0f, 48.0f, bottom - 148.0f, 68.0f, bottom - 148.0f);
        g.fillPath (arrow);
    }
}
