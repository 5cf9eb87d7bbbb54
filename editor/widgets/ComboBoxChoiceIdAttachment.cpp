/*
 * Keeps a combo box's item ID and a choice parameter in step. The ParameterAttachment calls
 * setValue on parameter changes, and setValue selects item choice + 1 while ignoreCallbacks is
 * raised. comboBoxChanged writes a person's pick back as ID - 1. knownChoice holds the last choice
 * shown or written, so a notification that repeats it moves nothing.
 */
#include "editor/widgets/ComboBoxChoiceIdAttachment.h"

ComboBoxChoiceIdAttachment::ComboBoxChoiceIdAttachment (juce::RangedAudioParameter& param, juce::ComboBox& box,
                                                        juce::UndoManager* undoManager)
    : comboBox (box),
      parameter (param),
      storage (param, [this] (float newValue) { setValue (newValue); }, undoManager)
{
    sendInitialUpdate();
    comboBox.addListener (this);
}

ComboBoxChoiceIdAttachment::~ComboBoxChoiceIdAttachment()
{
    comboBox.removeListener (this);
}

void ComboBoxChoiceIdAttachment::sendInitialUpdate()
{
    // Read here rather than through the storage, whose update comes later when this is not the
    // message thread.
    select (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
}

void ComboBoxChoiceIdAttachment::showWithoutWriting (int itemId)
{
    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    comboBox.setSelectedId (itemId, juce::sendNotificationSync);
}

void ComboBoxChoiceIdAttachment::setValue (float newValue)
{
    // An echo of comboBoxChanged's own write equals knownChoice, so an item shown instead stays.
    if (newValue == knownChoice)
        return;

    select (newValue, juce::sendNotificationSync);
}

void ComboBoxChoiceIdAttachment::select (float choice, juce::NotificationType notification)
{
    knownChoice = choice;
    // Choice 2 becomes ID 3; rounding makes 1.6 select ID 3 as well.
    const auto itemId = juce::roundToInt (choice) + 1;

    if (itemId == comboBox.getSelectedId())
        return;

    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    comboBox.setSelectedId (itemId, notification);
}

void ComboBoxChoiceIdAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto itemId = comboBox.getSelectedId();

    // ID 0 means no item is selected, so nothing is written.
    if (itemId <= 0)
        return;

    knownChoice = (float) (itemId - 1);
    storage.setValueAsCompleteGesture (knownChoice);
}
