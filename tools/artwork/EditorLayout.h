#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** Where the editor places the controls that the background picture must sit behind, in editor
    pixels (1163 x 541, the menu bar taking the top 47). Every rectangle is computed the way a JUCE
    component's setBoundsRelative computes it (each of x, y, width and height rounded from the
    fraction of its parent), so printed scales and wells line up with the live controls.

    Background pixel (2x, 2(y - 47)) shows editor pixel (x, y).
*/
namespace EditorLayout
{
    inline constexpr int editorWidth = 1163;
    inline constexpr int editorHeight = 541;
    inline constexpr int menuBarHeight = 47;

    /** A child's bounds from its fractions of a parent, in the parent's coordinates. */
    inline juce::Rectangle<int> relative (juce::Rectangle<int> parent, float x, float y, float w, float h)
    {
        const auto pw = (float) parent.getWidth();
        const auto ph = (float) parent.getHeight();
        return { juce::roundToInt (x * pw), juce::roundToInt (y * ph), juce::roundToInt (w * pw), juce::roundToInt (h * ph) };
    }

    /** A child's bounds in editor coordinates, given its parent's bounds in editor coordinates. */
    inline juce::Rectangle<int> place (juce::Rectangle<int> parent, float x, float y, float w, float h)
    {
        return relative (parent, x, y, w, h) + parent.getPosition();
    }

    inline juce::Rectangle<int> editor() { return { 0, 0, editorWidth, editorHeight }; }

    inline juce::Rectangle<int> slotPanel (int slot)
    {
        return slot == 1 ? place (editor(), 0.005f, 0.11f, 0.415f, 0.88f)
                         : place (editor(), 0.577f, 0.11f, 0.415f, 0.88f);
    }

    /** The slot panel's children, by the panel's two mirrored layouts. */
    struct SlotControls
    {
        juce::Rectangle<int> bypassToggle, cabinetSelector, microphoneSelector, pictureArea, aimJoystick,
                             arrowJoystick, micDegreeSlider, slotMeter, phaseSlider, swapToggle, linkcutToggle;
        juce::Rectangle<int> knobs[5];   // volume, pan, offset, lowcut, highcut
    };

    inline SlotControls slotControls (int slot)
    {
        const auto p = slotPanel (slot);
        SlotControls c;

        if (slot == 1)
        {
            c.bypassToggle       = place (p, 0.007f, 0.02f, 0.164f, 0.064f);
            c.cabinetSelector    = place (p, 0.182f, 0.034f, 0.427f, 0.04f);
            c.microphoneSelector = place (p, 0.615f, 0.034f, 0.115f, 0.04f);
            c.pictureArea        = place (p, 0.025f, 0.084f, 0.71f, 0.6394f);
            c.aimJoystick        = place (p, 0.761f, 0.089f, 0.2f, 0.208f);
            c.arrowJoystick      = place (p, 0.765f, 0.335f, 0.2f, 0.208f);
            c.micDegreeSlider    = place (p, 0.766f, 0.59f, 0.192f, 0.065f);
            c.slotMeter          = place (p, 0.171f, 0.737f, 0.43f, 0.034f);
            c.phaseSlider        = place (p, 0.019f, 0.732f, 0.1f, 0.05f);
            c.swapToggle         = place (p, 0.783f, 0.65f, 0.164f, 0.064f);
        }
        else
        {
            c.bypassToggle       = place (p, 0.828f, 0.0199f, 0.164f, 0.064f);
            c.cabinetSelector    = place (p, 0.262f, 0.034f, 0.427f, 0.04f);
            c.microphoneSelector = place (p, 0.695f, 0.034f, 0.115f, 0.04f);
            c.pictureArea        = place (p, 0.257f, 0.084f, 0.7027f, 0.6394f);
            c.aimJoystick        = place (p, 0.0375f, 0.089f, 0.2f, 0.208f);
            c.arrowJoystick      = place (p, 0.039f, 0.336f, 0.2f, 0.208f);
            c.micDegreeSlider    = place (p, 0.038f, 0.59f, 0.192f, 0.065f);
            c.slotMeter          = place (p, 0.393f, 0.738f, 0.43f, 0.034f);
            c.phaseSlider        = place (p, 0.839f, 0.732f, 0.1f, 0.05f);
            c.swapToggle         = place (p, 0.05f, 0.65f, 0.164f, 0.064f);
        }

        const float knobX[] = { 0.09f, 0.261f, 0.432f, 0.603f, 0.774f };

        for (int i = 0; i < 5; ++i)
            c.knobs[i] = place (p, knobX[i], 0.83f, 0.12f, 0.12f);

        c.linkcutToggle = place (p, 0.705375f, 0.935f, 0.09f, 0.05f);
        return c;
    }

    /** The editor's own controls in the centre column. */
    struct CentreControls
    {
        juce::Rectangle<int> bass, mid, treble, freq, gain, volume, listen, mix, wowfx, magic, exportSelector,
                             leftMeter, rightMeter;
    };

    inline CentreControls centreControls()
    {
        const auto e = editor();
        return { place (e, 0.424f, 0.19f, 0.045f, 0.12f),  place (e, 0.477f, 0.24f, 0.045f, 0.12f),
                 place (e, 0.529f, 0.19f, 0.045f, 0.12f),  place (e, 0.424f, 0.361f, 0.045f, 0.12f),
                 place (e, 0.529f, 0.361f, 0.045f, 0.12f), place (e, 0.472f, 0.505f, 0.054f, 0.13f),
                 place (e, 0.471f, 0.41f, 0.055f, 0.055f), place (e, 0.418f, 0.735f, 0.161f, 0.06f),
                 place (e, 0.419f, 0.645f, 0.075f, 0.075f), place (e, 0.499f, 0.645f, 0.075f, 0.075f),
                 place (e, 0.453f, 0.91f, 0.08f, 0.07f),   place (e, 0.424f, 0.837f, 0.147f, 0.026f),
                 place (e, 0.424f, 0.87f, 0.147f, 0.026f) };
    }

    /** Knob looks: where the knob is drawn inside its widget and how far its content reaches. */
    enum class KnobLook { small, regular, big };

    inline juce::Point<float> knobCentre (juce::Rectangle<int> widget, KnobLook look)
    {
        const auto offset = look == KnobLook::small ? juce::Point<float> (26.5f, 30.5f)
                          : look == KnobLook::regular ? juce::Point<float> (29.0f, 30.0f)
                                                      : juce::Point<float> (32.0f, 36.0f);
        return widget.getPosition().toFloat() + offset;
    }

    /** The knob picture's content radius (46 of its 162 pixels) at the look's drawn size. */
    inline float knobRadius (KnobLook look)
    {
        const auto side = look == KnobLook::small ? 76.0f : look == KnobLook::regular ? 92.0f : 94.0f;
        return 46.0f * side / 162.0f;
    }

    /** Segment i (1..11) of a meter as its picture is drawn: the 23 x 23 picture fitted, centred,
        into the segment's bounds.
    */
    inline juce::Rectangle<float> meterSegment (juce::Rectangle<int> meter, int i)
    {
        const auto bounds = place (meter, 0.01f + 0.09f * (float) (i - 1), 0.1f, 0.08f, 0.8f).toFloat();
        const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
        return bounds.withSizeKeepingCentre (side, side);
    }
}
