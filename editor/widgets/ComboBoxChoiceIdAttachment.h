#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Binds a combo box to a choice parameter by item ID: choice c is the item with ID c + 1, in both
    directions, wherever that item sits in the list. JUCE's ComboBoxParameterAttachment relates the
    choice to the item's position instead, which in a sorted or grouped list is another item.

    A pick writes the parameter as one complete gesture; a parameter change (host automation, a
    state restore) selects the item with a synchronous change notification, as JUCE's attachment
    does. A selection without an item (ID 0) writes nothing.

    Message thread only; parameter changes from other threads arrive on the message thread.
*/
class ComboBoxChoiceIdAttachment : private juce::ComboBox::Listener
{
public:
    ComboBoxChoiceIdAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox,
                                juce::UndoManager* undoManager = nullptr);
    ~ComboBoxChoiceIdAttachment() override;

    /** Selects the item of the parameter's current choice; call once after the items are added. */
    void sendInitialUpdate();

private:
    void setValue (float newValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::ParameterAttachment storage;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxChoiceIdAttachment)
};
