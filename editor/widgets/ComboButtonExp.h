#pragma once

#include "editor/widgets/ComboBoxChoiceIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

//==============================================================================
/** The export selector's look: an invisible box over the whole button picture, a list that hangs
    under the picture's inner box, ticked items in orange, the others grey, and the resting
    "DEFAULT" item squeezed to a 1-pixel line.

    Message thread only.
*/
class ComboButtonExpLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ComboButtonExpLookAndFeel() = default;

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

    /** The list opens under the inner box of the button face, at least as wide as the selector. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The inner box of the button face in a selector of the given width: x 11, y 14, the
        selector's width, 21 pixels high. */
    static juce::Rectangle<int> innerBox (int selectorWidth) noexcept { return { 11, 14, selectorWidth, 21 }; }

    juce::String tickedItemColour { "FFFF8A00" };
    juce::String itemColour { "FF808080" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonExpLookAndFeel)
};

//==============================================================================
/** The impulse-response export button: a picture that opens the list of device targets of a
    choice parameter. It shows its resting item whatever the parameter holds, when it is built and
    whenever the host or a restore changes the parameter, so a stored or automated target never
    starts an export and a person can pick any target, that one included; the parameter keeps its
    value until a person picks a target.

    The box covers the whole picture, so a click anywhere on it opens the list, and the whole
    picture is repainted when the list opens or closes. An open list is closed before the widget
    goes, so that it never outlives the look it is drawn with.

    Message thread only.
*/
class ComboButtonExp : public juce::Component,
                       private juce::ComboBox::Listener
{
public:
    /** Binds the combo box to the first parameter with the ID (item ID = choice index + 1) and then
        shows initialItemId, notifying no one and writing nothing.
    */
    ComboButtonExp (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                    const juce::String& parameterID, int initialItemId);
    ~ComboButtonExp() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** True while the box's listeners and onChange hear of a selection that the parameter (the host,
        a restore) brought, or of the return to the resting item that follows it, rather than of a
        person's pick. */
    bool isFollowingParameter() const noexcept;

    /** The widget's box: JUCE repaints a box when its list closes, but not when something opens the
        list directly (an accessibility client, a test); this one repaints then too. */
    class Box : public juce::ComboBox
    {
    public:
        void showPopup() override;
    };

    Box comboBox;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    PluginAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<ComboBoxChoiceIdAttachment> attachment;
    juce::Image closedImage, openImage;
    ComboButtonExpLookAndFeel lookAndFeel;
    const int restingItemId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonExp)
};
