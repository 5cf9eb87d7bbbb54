#pragma once

#include "editor/widgets/LinearSliderLookAndFeels.h"
#include "editor/widgets/SliderGestureAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** A straight slider bound to an integer parameter, drawn as a thumb picture alone. The type code
    chooses the look: 1 microphone angle, 2 balance ("mix"), 3 polarity, 4 the vertical easy-mode
    slider; any other value puts the vertical look on a horizontal slider, which JUCE then draws in
    its default way.

    The widget attaches no behaviour of its own: owners use the public slider's callbacks.
    Message thread only.
*/
class LinearSlider : public juce::Component,
                     public juce::Slider::Listener
{
public:
    LinearSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int type);
    ~LinearSlider() override;

    void resized() override;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    /** True while the slider is being moved to a new value of its parameter, rather than by a
        person: for the slider's callbacks to ask. */
    bool isFollowingParameter() const noexcept;

    /** The inner control, named after the parameter ID followed by "_name". */
    std::unique_ptr<juce::Slider> slider;

private:
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<SliderGestureAttachment> sliderAttachment;

    MicDegreeSliderLookAndFeel micDegreeLookAndFeel;
    MixSliderLookAndFeel mixLookAndFeel;
    PhaseSliderLookAndFeel phaseLookAndFeel;
    VerticalSliderLookAndFeel verticalLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearSlider)
};
