#pragma once

#include "editor/widgets/SliderGestureAttachment.h"
#include "editor/widgets/ThumbLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

//==============================================================================
/** The looks set on the aim control's two hidden sliders: the shared thumb drawings over fixed
    rectangles. The sliders are never shown, so these are never drawn.
*/
class AimJoystickXLookAndFeel : public ThumbLookAndFeel
{
public:
    AimJoystickXLookAndFeel();
};

class AimJoystickZLookAndFeel : public ThumbLookAndFeel
{
public:
    AimJoystickZLookAndFeel();
};

//==============================================================================
/** The aim control of one slot: it holds the slot's two microphone position sliders (lateral
    position "micAimX", -6..6, and distance "micAimZ", -2..0), which are never shown but carry the
    parameter bindings and the slot panel's callbacks, and it shows the lateral position as a
    marker moving left and right. Clicking or dragging picks the lateral position by column; it
    sets the hidden slider and never writes a parameter itself.

    The marker is repainted whenever the position to show differs from the one last drawn, which
    paint records: a position set by the mouse, by the timer or by both in turn never leaves the
    marker where it was drawn before.

    Message thread only; the editor's timer shows the slider's position on the same thread.
*/
class AimJoystick : public juce::Component,
                    public juce::Slider::Listener
{
public:
    AimJoystick (juce::AudioProcessorValueTreeState& tree, const juce::String& micAimXId, const juce::String& micAimZId);
    ~AimJoystick() override;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    /** The lateral position -6..6 for a mouse x in a control of the given width: 13 columns of
        width / 13 pixels (integer division), anything left of the first -6, anything at or beyond
        the twelfth column 6.
    */
    static int positionForMouseX (int x, int width) noexcept;

    /** Where the marker is drawn for a lateral position: x 0, 5, 11, ... 71 for -6..6, y 35. */
    static juce::Rectangle<int> markerArea (int micAimX) noexcept;

    /** The double click's x: the centre column at the slot panel's size (about 97 pixels wide). */
    static constexpr int centreClickX = 43;

    std::unique_ptr<juce::Slider> aimXSlider;
    std::unique_ptr<juce::Slider> aimZSlider;

    /** Shows a lateral position, repainting the control when it differs from the position last
        drawn. The editor's timer calls it with aimXSlider's value on every tick. */
    void showMicAimX (int micAimX);

    /** The lateral position to show; the marker is drawn there at the next paint. */
    int displayedMicAimX = 0;

    /** The lateral position the last paint drew the marker at; empty before the first paint. */
    std::optional<int> getPaintedMicAimX() const noexcept { return paintedMicAimX; }

private:
    void setAimFromMouse (int x);

    std::optional<int> paintedMicAimX;
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<SliderGestureAttachment> aimXAttachment;
    std::unique_ptr<SliderGestureAttachment> aimZAttachment;
    AimJoystickXLookAndFeel xLookAndFeel;
    AimJoystickZLookAndFeel zLookAndFeel;
    juce::Image aimPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AimJoystick)
};
