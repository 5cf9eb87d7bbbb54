#pragma once

#include "editor/widgets/ComboBoxChoiceIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

//==============================================================================
/** The cabinet list's look: grouped items in the selector face, the selected cabinet orange, a
    cabinet that is not installed grey with a badge, and a list wide enough for that badge.

    Message thread only; reads the processor's catalogue table, fixed after construction.
*/
class ComboButtonCabLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** cabinetAvailable: one flag per cabinet index, not owned; may be null (all available). */
    explicit ComboButtonCabLookAndFeel (const juce::Array<bool>* cabinetAvailable);

    /** Where the badges sit, from the item's top-left corner. */
    static juce::Rectangle<int> badgeArea() noexcept            { return { 319, 3, 28, 12 }; }
    static juce::Rectangle<int> highlightedBadgeArea() noexcept { return { 318, 2, 30, 14 }; }

    /** The narrowest item that shows a whole badge. */
    static constexpr int minimumItemWidth = 318 + 30 + 4;

    /** True for an item naming a cabinet whose archive is not installed; sub-menu headers and
        any text that is no cabinet name are never unavailable.
    */
    bool isUnavailable (const juce::String& itemText) const;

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

    const juce::Array<bool>* cabinetAvailable;
    juce::Image badgeImage, highlightedBadgeImage;
    juce::String tickedItemColour { "FFFF8A00" };
    juce::String itemColour { "FF808080" };
    juce::String unavailableItemColour { "FFC5C5C5" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonCabLookAndFeel)
};

//==============================================================================
/** The slot's cabinet selector: the 35 cabinets in three sub-menus by speaker configuration,
    sorted by name, each item's ID its cabinet index + 1. The parameter follows the item ID (not
    the list position) in both directions.

    Message thread only.
*/
class ComboButtonGroupCab : public juce::Component,
                            private juce::ComboBox::Listener
{
public:
    ComboButtonGroupCab (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                         const juce::String& parameterID, const juce::Array<bool>* cabinetAvailable);
    ~ComboButtonGroupCab() override;

    void resized() override;

    /** The sub-menu names, in list order. */
    static const juce::StringArray& getGroupNames();

    /** Shows a cabinet's item (cabinet index + 1) without writing the parameter; the box's onChange
        runs at once. */
    void showWithoutWriting (int itemId);

    /** True while the selection follows the parameter or is shown without writing, rather than
        picked; for the box's onChange to ask. */
    bool isShowingWithoutWriting() const noexcept;

    juce::ComboBox comboBox;

private:
    void comboBoxChanged (juce::ComboBox*) override {}

    PluginAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<ComboBoxChoiceIdAttachment> attachment;
    ComboButtonCabLookAndFeel lookAndFeel;
    juce::PopupMenu groupMenus[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboButtonGroupCab)
};
