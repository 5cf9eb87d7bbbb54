#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Binds a slider to a parameter as JUCE's SliderParameterAttachment does (the parameter's range,
    its texts, its default for a double click, one gesture per drag), and tells a person's moves
    from the parameter's own changes.

    The attachment puts a parameter change (host automation, a state restore, a write through another
    control) on the slider with a synchronous notification, and isFollowingParameter() is true while
    the slider's listeners and onValueChange hear of it. Any other change of the slider (a drag, a
    click, the wheel, a key, a double click, a value its owner sets) is written to the parameter, and
    isFollowingParameter() is false while it is reported.

    Building it shows the parameter's value without notifying anyone, on whichever thread it is built:
    JUCE's attachment built off the message thread shows it later, as an ordinary change. Message
    thread only otherwise; parameter changes from other threads arrive on the message thread.
*/
class SliderGestureAttachment : private juce::Slider::Listener
{
public:
    SliderGestureAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                             juce::UndoManager* undoManager = nullptr);
    ~SliderGestureAttachment() override;

    /** Shows the parameter's current value without notifying anyone. */
    void sendInitialUpdate();

    /** True while the slider is being moved to a new value of the parameter. */
    bool isFollowingParameter() const noexcept { return followingParameter; }

private:
    void setValue (float newValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { storage.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { storage.endGesture(); }

    juce::Slider& slider;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment storage;
    bool followingParameter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderGestureAttachment)
};
