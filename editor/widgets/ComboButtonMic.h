#pragma once

#include "editor/widgets/ComboBoxChoiceIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

//==============================================================================
/** The microphone list's look: the microphones the slot's cabinet does not offer are hidden
    (1-pixel slivers) or, for cabinets served by the shared archive, greyed.

    Message thread only; reads the slot's current cabinet and the processor's catalogue tables.
*/
class ComboButtonMicLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The three tables are not owned; any of them may be null, and a cabinet ID outside 1..35
        or a text that is no microphone name never indexes them.
    */
    ComboButtonMicLookAndFeel (const int* selectedCabinet,
                               const juce::Array<juce::Array<bool>>* microphoneAvailable,
                               const juce::Array<bool>* cabinetUsesDefaultArchive);

    /** True when the item is drawn greyed for the slot's current cabinet (ticked items aside). */
    bool isGreyed (const juce::String& microphoneName) const;

    /** True when the item is squeezed to a sliver for the slot's current cabinet. */
    bool isHidden (const juce::String& microphoneName) const;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    const int* selectedCabinet;
    const juce::Array<juce::Array<bool>>* microphoneAvailable;
    const juce::Array<bool>* cabinetUsesDefaultArchive;
    juce::String tickedItemColour { "FFFF8A00" };
    juce::String itemColour { "FF808080" };
    juce::String unavailableItemColour { "FFC5C5C5" };

private:
    /** The slot's cabinet index, or -1 when none is selected. */
    int cabinetIndex() const noexcept;
    bool usesDefaultArchive (int cabinet) const noexcept;
    bool isInstalled (int cabinet, int microphone) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonMicLookAndFeel)
};

//==============================================================================
/** The slot's microphone selector: the twelve microphones in the parameter's order, item ID =
    microphone index + 1.

    Message thread only.
*/
class ComboButtonMic : public juce::Component,
                       private juce::ComboBox::Listener
{
public:
    ComboButtonMic (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                    const juce::String& parameterID, const int* selectedCabinet,
                    const juce::Array<juce::Array<bool>>* microphoneAvailable,
                    const juce::Array<bool>* cabinetUsesDefaultArchive);
    ~ComboButtonMic() override;

    void resized() override;

    /** True while the selection follows the parameter rather than being picked; for the box's
        onChange to ask. */
    bool isShowingWithoutWriting() const noexcept;

    juce::ComboBox comboBox;

private:
    void comboBoxChanged (juce::ComboBox*) override {}

    PluginAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<ComboBoxChoiceIdAttachment> attachment;
    ComboButtonMicLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonMic)
};
