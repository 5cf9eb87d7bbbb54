#include "ArtworkPainters.h"
#include "ArtworkStyle.h"

namespace ArtworkPainters
{
    using namespace ArtworkStyle;

    namespace
    {
        struct CabinetLook
        {
            juce::Colour tolex, tolexLight, piping, baffle, cone, coneLight, dustCap, basket;
        };

        // Slot 1: black tolex and black cones; slot 2: oxblood tolex and tan cones. The two slots
        // never show the same picture, even with the same cabinet.
        CabinetLook lookForSlot (int slot)
        {
            if (slot == 1)
                return { juce::Colour (0xff1c1c1e), juce::Colour (0xff2c2d30), juce::Colour (0xffb7b9bd),
                         juce::Colour (0xff121213), juce::Colour (0xff1f1f20), juce::Colour (0xff3b3b3d),
                         juce::Colour (0xff8e9196), juce::Colour (0xff55585d) };

            return { juce::Colour (0xff3d1616), juce::Colour (0xff56221f), juce::Colour (0xffd9c9a3),
                     juce::Colour (0xff1a1412), juce::Colour (0xff4a3a2a), juce::Colour (0xff7a6448),
                     juce::Colour (0xff2a2522), juce::Colour (0xff6a6058) };
        }

        // The microphone picture moves 0.02 of the picture area's width per lateral step: at the slot
        // panel's size about 13.9 pixels of this picture, so the six steps to either side end 83.5
        // pixels from the centre. The miked speaker's cone has that radius, so the 13 lateral
        // positions run from its centre to its edge; every family draws its speakers at that size
        // and shows its size by the cabinet around them.
        constexpr float coneRadius = 83.5f;
        constexpr float coneFraction = 0.78f;   // cone radius / speaker radius
        constexpr float speakerDiameter = 2.0f * coneRadius / coneFraction;

        struct CabinetShape
        {
            const char* label;
            float spacing, margin, verticalMargin;
            int columns, rows;
        };

        CabinetShape shapeForGroup (int sizeGroup)
        {
            switch (sizeGroup)
            {
                case 0:  return { "1x12", 0.0f,   64.0f, 52.0f, 1, 1 };
                case 1:  return { "2x10", 228.0f, 36.0f, 36.0f, 2, 1 };
                case 2:  return { "2x12", 246.0f, 48.0f, 44.0f, 2, 1 };
                default: return { "4x12", 246.0f, 44.0f, 44.0f, 2, 2 };
            }
        }

        void paintSpeaker (juce::Graphics& g, juce::Point<float> c, float diameter, const CabinetLook& look)
        {
            const auto r = diameter * 0.5f;
            auto circle = [c] (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillEllipse (circle (r + 6.0f));

            // Basket rim with its mounting bolts.
            g.setGradientFill (juce::ColourGradient (look.basket.brighter (0.3f), c.x, c.y - r,
                                                     look.basket.darker (0.6f), c.x, c.y + r, false));
            g.fillEllipse (circle (r));

            for (int i = 0; i < 8; ++i)
                drawScrew (g, c.getPointOnCircumference (r * 0.93f, juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / 8.0f),
                           r * 0.035f, (float) i * 0.7f);

            // Surround.
            g.setGradientFill (juce::ColourGradient (look.cone.brighter (0.25f), c.x, c.y - r * 0.86f,
                                                     look.cone.darker (0.7f), c.x, c.y + r * 0.86f, false));
            g.fillEllipse (circle (r * 0.86f));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (circle (r * 0.86f), 2.0f);

            // Cone: lit from the top left, with its pressed ribs.
            juce::ColourGradient cone (look.coneLight, c.x - r * 0.25f, c.y - r * 0.35f,
                                       look.cone.darker (0.5f), c.x + r * 0.75f, c.y + r * 0.75f, true);
            g.setGradientFill (cone);
            g.fillEllipse (circle (r * coneFraction));

            for (int i = 0; i < 7; ++i)
            {
                const auto rr = r * (0.3f + 0.068f * (float) i);
                g.setColour (juce::Colours::black.withAlpha (0.16f));
                g.drawEllipse (circle (rr), 1.6f);
                g.setColour (juce::Colours::white.withAlpha (0.04f));
                g.drawEllipse (circle (rr + 1.6f), 1.0f);
            }

            // Dust cap.
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillEllipse (circle (r * 0.25f));
            g.setGradientFill (juce::ColourGradient (look.dustCap.brighter (0.6f), c.x - r * 0.08f, c.y - r * 0.1f,
                                                     look.dustCap.darker (0.5f), c.x + r * 0.2f, c.y + r * 0.22f, true));
            g.fillEllipse (circle (r * 0.22f));
        }
    }

    void paintCabinetFront (juce::Graphics& g, juce::Rectangle<float> area, int sizeGroup, int slot)
    {
        // A close view of the cabinet with the miked speaker in the middle of the picture, where the
        // microphone picture puts its capsule at the centre position; the neighbouring speakers and
        // the cabinet's far edges run off the picture. Slot 2 is the mirror image.
        const auto look = lookForSlot (slot);
        const auto shape = shapeForGroup (sizeGroup);
        const auto centre = area.getCentre();
        const auto mirror = slot == 1 ? 1.0f : -1.0f;

        const auto border = 30.0f;
        const auto half = speakerDiameter * 0.5f;
        const auto cabinetWidth = 2.0f * (border + shape.margin + half) + shape.spacing * (float) (shape.columns - 1);
        const auto cabinetHeight = 2.0f * (border + shape.verticalMargin + half) + shape.spacing * (float) (shape.rows - 1);

        // The miked speaker is the first column of the first row (last column for slot 2).
        const auto nearX = centre.x - mirror * (border + shape.margin + half);
        const auto left = slot == 1 ? nearX : nearX - cabinetWidth;
        const auto top = centre.y - (border + shape.verticalMargin + half);
        const juce::Rectangle<float> cabinet (left, top, cabinetWidth, cabinetHeight);

        // Tolex with piping and corner protectors.
        g.setColour (look.tolex);
        g.fillRoundedRectangle (cabinet, 22.0f);
        drawWeave (g, cabinet, juce::Colours::black, 4.0f, 0.14f);

        auto baffle = cabinet.reduced (border);
        g.setColour (look.piping);
        g.drawRoundedRectangle (baffle.expanded (4.0f), 10.0f, 3.0f);
        g.setColour (look.baffle);
        g.fillRoundedRectangle (baffle, 8.0f);
        drawWeave (g, baffle, juce::Colours::white, 3.0f, 0.025f);

        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), centre.x, baffle.getY(),
                                                 juce::Colours::transparentBlack, centre.x, baffle.getY() + 40.0f, false));
        g.fillRoundedRectangle (baffle, 8.0f);

        for (auto corner : { cabinet.getTopLeft(), cabinet.getTopRight(), cabinet.getBottomLeft(), cabinet.getBottomRight() })
        {
            auto protector = juce::Rectangle<float> (70.0f, 70.0f).withCentre (corner);
            g.setColour (Colours::panelLight);
            g.fillRoundedRectangle (protector.reduced (6.0f), 12.0f);
            g.setColour (Colours::edgeLight);
            g.drawRoundedRectangle (protector.reduced (6.5f), 11.5f, 1.0f);
            drawScrew (g, protector.getCentre().translated ((corner.x < centre.x ? 12.0f : -12.0f), (corner.y < centre.y ? 12.0f : -12.0f)),
                       5.0f, 0.6f);
        }

        for (int row = 0; row < shape.rows; ++row)
            for (int column = 0; column < shape.columns; ++column)
                paintSpeaker (g, { centre.x + mirror * shape.spacing * (float) column, centre.y + shape.spacing * (float) row },
                              speakerDiameter, look);

        // Size plate in the cabinet's near top corner.
        const auto plateWidth = 104.0f;
        const juce::Rectangle<float> plate (slot == 1 ? cabinet.getX() + 60.0f : cabinet.getRight() - 60.0f - plateWidth,
                                            cabinet.getY() + 4.0f, plateWidth, 24.0f);
        g.setColour (Colours::panelDark);
        g.fillRoundedRectangle (plate, 4.0f);
        g.setColour (Colours::ticked);
        g.drawRoundedRectangle (plate.reduced (1.0f), 3.0f, 1.5f);
        drawCaption (g, shape.label, plate, Colours::ticked, 21.0f, juce::Justification::centred, 0.1f);
    }
}
