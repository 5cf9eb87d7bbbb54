#pragma once

#include "editor/widgets/SliderGestureAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The knob look shared by the three sizes: the knob picture turned about its centre, drawn at a
    fixed place inside the widget whatever size the widget has. The rescaled picture is kept, so a
    knob that repaints at an unchanged size never rescales.

    Message thread only.
*/
class KnobSliderLookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    /** The turn of the picture for a slider position 0..1: -117 degrees at 0, none at 0.5,
        +117 degrees at 1 (positive is clockwise on screen).
    */
    static float angleForPosition (float sliderPosProportional) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The slider rectangle in the widget's own pixels. */
    juce::Rectangle<int> getSliderArea() const noexcept { return sliderArea; }

    /** The picture last drawn (the rescaled copy once a paint has happened). */
    const juce::Image& getScaledPicture() const noexcept { return scaledPicture; }

    juce::Image knobPicture;

protected:
    explicit KnobSliderLookAndFeelBase (juce::Rectangle<int> sliderAreaInWidget);

private:
    juce::Rectangle<int> sliderArea;
    juce::Image scaledPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSliderLookAndFeelBase)
};

/** The tone knobs of the editor window (type code 1). */
class SmallKnobSliderLookAndFeel final : public KnobSliderLookAndFeelBase
{
public:
    SmallKnobSliderLookAndFeel() : KnobSliderLookAndFeelBase ({ -4, 0, 61, 61 }) {}
};

/** The slot panels' knobs (type code 2). */
class RegularKnobSliderLookAndFeel final : public KnobSliderLookAndFeelBase
{
public:
    RegularKnobSliderLookAndFeel() : KnobSliderLookAndFeelBase ({ -9, -8, 76, 76 }) {}
};

/** The output volume knob (any other type code). */
class BigKnobSliderLookAndFeel final : public KnobSliderLookAndFeelBase
{
public:
    BigKnobSliderLookAndFeel() : KnobSliderLookAndFeelBase ({ -7, -3, 78, 78 }) {}
};

//==============================================================================
/** The rotary knob: one slider bound to an integer parameter of the tree, drawn as the knob
    picture. Owners attach their behaviour to the public slider's callbacks.

    Message thread only; parameter changes from other threads arrive through the attachment.
*/
class KnobSlider : public juce::Component,
                   private juce::Slider::Listener
{
public:
    /** typeCode 1 small, 2 regular, anything else big. */
    KnobSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, int typeCode);
    ~KnobSlider() override;

    void resized() override;

    /** The look the slider was given. */
    KnobSliderLookAndFeelBase& getKnobLook() noexcept;

    /** True while the slider is being moved to a new value of its parameter, rather than by a
        person: for the slider's callbacks to ask. */
    bool isFollowingParameter() const noexcept;

    std::unique_ptr<juce::Slider> slider;

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<SliderGestureAttachment> sliderAttachment;
    SmallKnobSliderLookAndFeel smallLookAndFeel;
    RegularKnobSliderLookAndFeel regularLookAndFeel;
    BigKnobSliderLookAndFeel bigLookAndFeel;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};
