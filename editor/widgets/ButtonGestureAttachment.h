#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Binds a toggling button to a boolean parameter as JUCE's ButtonParameterAttachment does (on from
    half way up, each click one complete gesture), and tells a person's clicks from the parameter's
    own changes.

    The attachment puts a parameter change (host automation, a state restore, a write through another
    control) on the button with a synchronous notification, and isFollowingParameter() is true while
    the button's listeners, onClick and onStateChange hear of it. Any other change of its state (a
    click, a key, a state its owner sets) is written to the parameter, and isFollowingParameter() is
    false while it is reported.

    Building it shows the parameter's state without notifying anyone, on whichever thread it is
    built: JUCE's attachment built off the message thread shows it later, as an ordinary click.
    Message thread only otherwise; parameter changes from other threads arrive on the message thread.
*/
class ButtonGestureAttachment : private juce::Button::Listener
{
public:
    ButtonGestureAttachment (juce::RangedAudioParameter& parameter, juce::Button& button,
                             juce::UndoManager* undoManager = nullptr);
    ~ButtonGestureAttachment() override;

    /** Shows the parameter's current state without notifying anyone. */
    void sendInitialUpdate();

    /** True while the button is being switched to a new state of the parameter. */
    bool isFollowingParameter() const noexcept { return followingParameter; }

private:
    void setValue (float newValue);
    void buttonClicked (juce::Button*) override;

    static bool isOn (float value) noexcept { return value >= 0.5f; }

    juce::Button& button;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment storage;
    bool followingParameter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGestureAttachment)
};
