/*
 * Renders a preview of the whole editor as one RGB image by drawing the embedded pictures where
 * EditorLayout places the live controls, each control shown in a fixed sample state. Scene pairs
 * the Graphics with the picture list and offers the repeated placements: a fitted picture, a
 * rotated knob, a half-size thumb, a run of lit meter segments and selector text. draw applies the
 * scale once as a transform, so every coordinate after that is in editor pixels. It draws the
 * background first, then the menu bar, then each slot panel, then the centre column, so later
 * pictures cover earlier ones.
 */
#include "EditorPreview.h"
#include "ArtworkStyle.h"
#include "EditorLayout.h"

#include "resources/EmbeddedResources.h"

namespace EditorPreview
{
    using namespace EditorLayout;
    using EmbeddedResources::Picture;

    namespace
    {
        struct Scene
        {
            juce::Graphics& g;
            const std::vector<juce::Image>& pictures;

            // pictures is indexed by the Picture value, so it must hold one image per value, in
            // enum order.
            const juce::Image& picture (Picture p) const { return pictures[(size_t) p]; }

            void fit (Picture p, juce::Rectangle<float> area) const
            {
                // RectanglePlacement::centred scales the picture to fit inside area, keeping its
                // proportions, and centres it.
                g.drawImage (picture (p), area, juce::RectanglePlacement::centred);
            }

            void knob (juce::Rectangle<int> widget, KnobLook look, float proportion) const
            {
                const auto centre = knobCentre (widget, look);
                // Multiplying the content radius by 162 / 46 gives back the look's drawn side (76,
                // 92 or 94 pixels); the 2 and 0.5 cancel.
                const auto side = 2.0f * (knobRadius (look) * 162.0f / 46.0f) * 0.5f;
                const auto& image = picture (Picture::knobPicture);
                // Proportion 0 gives about -2.04 radians, 0.5 gives none and 1 gives about +2.04.
                // The picture is scaled to the side, rotated about the centre of that square, then
                // moved so the centre lands on knobCentre.
                const auto angle = (proportion - 0.5f) * 4.08407f;
                g.drawImageTransformed (image, juce::AffineTransform::scale (side / (float) image.getWidth())
                                                   .rotated (angle, side * 0.5f, side * 0.5f)
                                                   .translated (centre.x - side * 0.5f, centre.y - side * 0.5f));
            }

            void horizontalThumb (Picture p, float x, float centreY) const
            {
                const auto& image = picture (p);
                const auto dw = (float) (image.getWidth() / 2);
                const auto dh = (float) (image.getHeight() / 2);
                // Drawn at half the image's size, using integer division. x and centreY give the
                // thumb's centre, and the top-left corner is cut to a whole pixel.
                g.drawImage (image, { (float) (int) (x - dw * 0.5f), (float) (int) (centreY - dh * 0.5f), dw, dh });
            }

            void meter (juce::Rectangle<int> bounds, int lit) const
            {
                // Lights segments 1 to lit, each with its own picture; lit 0 draws nothing.
                for (int i = 1; i <= lit; ++i)
                    fit (EmbeddedResources::meterSegment (i), meterSegment (bounds, i));
            }

            void selectorText (juce::Rectangle<int> box, const juce::String& text) const
            {
                g.setColour (juce::Colours::black);
                g.setFont (ArtworkStyle::captionFont (14.0f, 0.0f));
                // The text is inset 6 pixels on the left and 10 on the right and is cut short with
                // an ellipsis if it does not fit.
                g.drawText (text, box.toFloat().withTrimmedLeft (6.0f).withTrimmedRight (10.0f), juce::Justification::centredLeft, true);
            }
        };
    }

    juce::Image draw (const std::vector<juce::Image>& pictures, const juce::File& segmentFontFile, bool showModes, float scale)
    {
        // The image is cleared on creation; scale 2 gives 2326 by 1082 pixels.
        juce::Image preview (juce::Image::RGB, juce::roundToInt (scale * (float) editorWidth), juce::roundToInt (scale * (float) editorHeight),
                             true, juce::SoftwareImageType());
        juce::Graphics g (preview);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::scale (scale));
        const Scene s { g, pictures };

        // The background fills everything below the menu bar: 1163 by 494 editor pixels starting
        // at y = 47.
        s.fit (Picture::editorBackground, { 0.0f, (float) menuBarHeight, (float) editorWidth, (float) (editorHeight - menuBarHeight) });

        // Menu bar: every bound below is in the header picture's pixels, drawn at half.
        s.fit (Picture::headerPicture, { 0.0f, 0.0f, (float) editorWidth, (float) menuBarHeight });
        const juce::Rectangle<float> buttons[] = { { 20, 28, 46, 46 }, { 102, 28, 46, 46 }, { 158, 25, 45, 45 }, { 210, 25, 56, 56 },
                                                   { 620, 26, 44, 44 }, { 710, 26, 44, 44 }, { 795, 29, 40, 40 }, { 1490, 29, 40, 40 },
                                                   { 1578, 29, 40, 40 }, { 1667, 26, 44, 44 }, { 1755, 32, 35, 35 }, { 1810, 30, 35, 35 },
                                                   { 1865, 32, 35, 35 } };

        // 13 buttons, matching the 13 rectangles; buttons 0 and 10 are passed true.
        for (int i = 0; i < 13; ++i)
            s.fit (EmbeddedResources::menuButtonPicture (i, i == 0 || i == 10), buttons[i] * 0.5f);

        const juce::Rectangle<float> display (428.0f, 15.5f, 304.0f, 20.0f);
        g.setColour (juce::Colour (0xff0e0e0e));
        g.fillRect (display);

        juce::MemoryBlock fontData;

        // If the font file cannot be loaded, the display is left as an empty dark box.
        if (segmentFontFile.loadFileAsData (fontData))
        {
            juce::Font segmentFont (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));
            segmentFont.setHeight (15.0f);
            g.setFont (segmentFont);
            g.setColour (juce::Colour (0xffff0000));
            g.drawText ("001 FACTORY CLEAN", display.reduced (4.0f, 0.0f), juce::Justification::centredLeft, false);
        }

        for (int slot = 1; slot <= 2; ++slot)
        {
            const auto c = slotControls (slot);
            const auto panel = slotPanel (slot);
            s.fit (EmbeddedResources::cabinetFront (slot == 1 ? 3 : 2, slot), c.pictureArea.toFloat());

            // For slot 1 these fractions match the picture area; for slot 2 the x fraction is
            // 0.265 against 0.257. The clip stops the microphone picture, shifted sideways by 4 or
            // -6 percent and down by 5 percent of this area, from spilling outside it.
            const auto micArea = place (panel, slot == 1 ? 0.025f : 0.265f, 0.084f, slot == 1 ? 0.71f : 0.7027f, 0.6394f).toFloat();
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (micArea.toNearestInt());
                s.fit (EmbeddedResources::microphonePicture (slot == 1 ? 0 : 5, slot, slot == 1 ? 0 : 1),
                       micArea.translated (micArea.getWidth() * (slot == 1 ? 0.04f : -0.06f), micArea.getHeight() * 0.05f));
            }

            // In the modes view the picture area is blanked and covered by an overlay, slot 1 with
            // the easy one and slot 2 with the bypass one, hiding the cabinet and microphone drawn
            // beneath.
            if (showModes)
            {
                g.setColour (juce::Colour (0xffe5e5e5));
                g.fillRect (c.pictureArea);
                s.fit (slot == 1 ? Picture::easyOverlay : Picture::bypassOverlay, c.pictureArea.toFloat());
            }

            s.fit (EmbeddedResources::togglePicture (1, slot == 2), c.bypassToggle.toFloat());
            s.fit (EmbeddedResources::togglePicture (5, false), c.swapToggle.toFloat());
            s.fit (EmbeddedResources::togglePicture (4, true), c.linkcutToggle.toFloat());

            // The five knobs show proportions 0.1, 0.3, 0.5, 0.7 and 0.9.
            for (int i = 0; i < 5; ++i)
                s.knob (c.knobs[i], KnobLook::regular, 0.2f * (float) i + 0.1f);

            s.horizontalThumb (Picture::micDegreeThumb, (float) c.micDegreeSlider.getX() + 12.0f + 34.5f, (float) c.micDegreeSlider.getY() + 15.5f);
            s.horizontalThumb (Picture::phaseThumb, (float) c.phaseSlider.getX() + 20.0f, (float) c.phaseSlider.getY() + 13.0f);

            const auto aim = c.aimJoystick.toFloat();
            // The x offset truncates to 47 pixels, and the marker is drawn at 28 by 28.
            g.drawImage (s.picture (Picture::aimPicture), { aim.getX() + (float) (int) (2.0f * (3.0f * 2.0f) + 35.79f), aim.getY() + 35.0f, 28.0f, 28.0f });

            // The stick is placed 26 percent in from each edge of the joystick bounds, 46 percent
            // of their size.
            const auto stick = place (c.arrowJoystick, 0.26f, 0.26f, 0.46f, 0.46f).toFloat();
            g.drawImage (s.picture (Picture::joystickPicture), { stick.getX() + 6.0f, stick.getY() + 6.0f, 32.0f, 34.0f });

            s.meter (c.slotMeter, slot == 1 ? 8 : 10);

            if (showModes && slot == 1)
            {
                // The save state lasts to the end of this block, so the clip is restored before
                // the selector text below is drawn.
                const auto easyPanel = place (panel, 0.735f, 0.04f, 0.265f, 0.7f);
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (easyPanel);
                // The panel picture is drawn larger than the clipped area, by 9 percent at each
                // side and 5 percent at the top, so its outer edges are cut off.
                s.fit (Picture::easyModePanel, place (easyPanel, -0.09f, -0.05f, 1.18f, 1.13f).toFloat());

                const auto slider = place (easyPanel, 0.2f, 0.15f, 0.6f, 0.71f).toFloat();
                // The thumb travels from 215 pixels below the slider's top (the bottom) to 22
                // below it (the top); at 0.7 the centre lies about 79.9 pixels down, and the 37
                // pixel thumb is drawn centred there.
                const auto pos = slider.getY() + 215.0f - (215.0f - 22.0f) * 0.7f;
                g.drawImage (s.picture (Picture::verticalThumb), { slider.getX() + 8.0f, (float) (int) (pos - 18.5f), 60.0f, 37.0f });
                s.fit (EmbeddedResources::togglePicture (5, true), place (easyPanel, 0.2f, 0.875f, 0.6f, 0.1f).toFloat());
            }
            s.selectorText (c.cabinetSelector, slot == 1 ? "4x12 British 75" : "2x12 Blue Alnico");
            s.selectorText (c.microphoneSelector, slot == 1 ? "57" : "421M");
        }

        const auto c = centreControls();
        // The centre knobs show both ends of the range, freq at 0 and gain at 1, as well as middle
        // values.
        s.knob (c.bass, KnobLook::small, 0.5f);
        s.knob (c.mid, KnobLook::small, 0.3f);
        s.knob (c.treble, KnobLook::small, 0.7f);
        s.knob (c.freq, KnobLook::small, 0.0f);
        s.knob (c.gain, KnobLook::small, 1.0f);
        s.knob (c.volume, KnobLook::big, 0.5f);
        s.fit (EmbeddedResources::togglePicture (6, false), c.listen.toFloat());
        s.fit (EmbeddedResources::togglePicture (2, true), c.wowfx.toFloat());
        s.fit (EmbeddedResources::togglePicture (3, false), c.magic.toFloat());
        s.horizontalThumb (Picture::mixThumb, (float) c.mix.getX() + 96.5f, (float) c.mix.getY() + 13.0f);
        s.meter (c.leftMeter, 9);
        s.meter (c.rightMeter, 11);

        {
            juce::Graphics::ScopedSaveState saved (g);
            const auto exportBounds = c.exportSelector.toFloat();
            g.reduceClipRegion (c.exportSelector);
            // The export picture is drawn 4 pixels left and 5 above the selector's corner and
            // clipped to the selector, the framing paintExportFace assumes.
            g.drawImage (s.picture (Picture::exportClosed), { exportBounds.getX() - 4.0f, exportBounds.getY() - 5.0f, 113.0f, 64.0f });
        }

        return preview;
    }
}
