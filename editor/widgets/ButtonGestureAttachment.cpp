/*
 * Keeps a toggling button and a parameter in step both ways. The ParameterAttachment calls
 * setValue on each parameter change, and setValue sets the toggle state while followingParameter
 * is raised. buttonClicked writes the button's state back unless that flag is up, so a followed
 * change is never echoed back as a gesture.
 */
#include "editor/widgets/ButtonGestureAttachment.h"

ButtonGestureAttachment::ButtonGestureAttachment (juce::RangedAudioParameter& param, juce::Button& b,
                                                  juce::UndoManager* undoManager)
    : button (b),
      parameter (param),
      storage (param, [this] (float newValue) { setValue (newValue); }, undoManager)
{
    sendInitialUpdate();
    button.addListener (this);
}

ButtonGestureAttachment::~ButtonGestureAttachment()
{
    button.removeListener (this);
}

void ButtonGestureAttachment::sendInitialUpdate()
{
    // Read here rather than through the storage, whose update comes later, as a click, when this
    // is not the message thread.
    button.setToggleState (isOn (parameter.convertFrom0to1 (parameter.getValue())), juce::dontSendNotification);
}

void ButtonGestureAttachment::setValue (float newValue)
{
    // The setter restores the flag on return, so every listener that runs synchronously inside
    // setToggleState sees it true.
    const juce::ScopedValueSetter<bool> following (followingParameter, true);
    button.setToggleState (isOn (newValue), juce::sendNotificationSync);
}

void ButtonGestureAttachment::buttonClicked (juce::Button*)
{
    if (! followingParameter)
        storage.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
