#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Binds a combo box to a choice parameter by item ID: choice c is the item with ID c + 1, in both
    directions, wherever that item sits in the list. JUCE's ComboBoxParameterAttachment relates the
    choice to the item's position instead, which in a sorted or grouped list is another item, and
    writes the first choice for a selection without an item.

    A pick writes the parameter as one complete gesture; a selection without an item (ID 0) writes
    nothing. A change of the parameter (host automation, a state restore) selects its item with a
    synchronous change notification, as JUCE's attachment does; a notification that brings no new
    value (the first update of a box built off the message thread, the echo of the box's own write)
    moves nothing, so an item its owner chose to show instead stays.

    Building it shows the parameter's item without notifying anyone, on whichever thread it is built.
    Message thread only otherwise; parameter changes from other threads arrive on the message thread.
*/
class ComboBoxChoiceIdAttachment : private juce::ComboBox::Listener
{
public:
    ComboBoxChoiceIdAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox,
                                juce::UndoManager* undoManager = nullptr);
    ~ComboBoxChoiceIdAttachment() override;

    /** Selects the item of the parameter's current choice without notifying anyone; call again
        after items are added. */
    void sendInitialUpdate();

    /** Selects an item without writing the parameter: the box's listeners and onChange hear of it
        at once, and isShowingWithoutWriting() is true while they run. */
    void showWithoutWriting (int itemId);

    /** True while the selection follows the parameter or is shown without writing, rather than
        picked: the box's listeners and onChange may ask. */
    bool isShowingWithoutWriting() const noexcept { return ignoreCallbacks; }

private:
    void setValue (float newValue);
    void select (float choice, juce::NotificationType);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment storage;
    float knownChoice = -1.0f;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxChoiceIdAttachment)
};
