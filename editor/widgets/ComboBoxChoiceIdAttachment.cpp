#include "editor/widgets/ComboBoxChoiceIdAttachment.h"

ComboBoxChoiceIdAttachment::ComboBoxChoiceIdAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box,
                                                        juce::UndoManager* undoManager)
    : comboBox (box),
      storage (parameter, [this] (float newValue) { setValue (newValue); }, undoManager)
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
    storage.sendInitialUpdate();
}

void ComboBoxChoiceIdAttachment::setValue (float newValue)
{
    const auto itemId = juce::roundToInt (newValue) + 1;

    if (itemId == comboBox.getSelectedId())
        return;

    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    comboBox.setSelectedId (itemId, juce::sendNotificationSync);
}

void ComboBoxChoiceIdAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto itemId = comboBox.getSelectedId();

    if (itemId <= 0)
        return;

    storage.setValueAsCompleteGesture ((float) (itemId - 1));
}
