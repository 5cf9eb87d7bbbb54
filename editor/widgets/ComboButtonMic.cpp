/*
 * A look-and-feel for the microphone selector and a component that fills that selector with a
 * choice parameter's texts in their own order, binding it through ComboBoxChoiceIdAttachment. The
 * look reads the slot's cabinet through a pointer each time it draws or sizes an item, so the list
 * follows a cabinet change without being rebuilt. An item is hidden by giving it zero ideal height
 * and greyed by passing the pale colour in place of the normal one. A fixed table of three cabinet
 * IDs gives, for each, the two microphones drawn in the normal colour and the microphones hidden
 * unless installed.
 */
#include "editor/widgets/ComboButtonMic.h"

#include "editor/widgets/SelectorLook.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

namespace
{
    // The three cabinets served by the shared archive, and the microphones each was recorded with
    // there; the archive's other microphones are offered greyed.
    struct DefaultArchiveCabinet
    {
        // A 1-based cabinet ID, compared with cabinetIndex() + 1.
        int cabinetId;
        // Matched exactly against the item's display text.
        const char* ownMicrophones[2];
        // Microphone indices hidden for this cabinet unless the table marks them installed.
        std::initializer_list<int> hiddenUnlessInstalled;
    };

    const DefaultArchiveCabinet defaultArchiveCabinets[] = {
        { 12, { "421M", "FH" }, {} },
        { 19, { "57", "VR2" }, { 10 } },
        { 24, { "160", "545D" }, { 1, 4, 5, 9, 10, 11 } },
    };

    // Linear search over the three entries; any other ID gives null.
    const DefaultArchiveCabinet* findDefaultArchiveCabinet (int cabinetId)
    {
        for (const auto& entry : defaultArchiveCabinets)
            if (entry.cabinetId == cabinetId)
                return &entry;

        return nullptr;
    }
}

//==============================================================================
ComboButtonMicLookAndFeel::ComboButtonMicLookAndFeel (const int* selectedCabinetId,
                                                      const juce::Array<juce::Array<bool>>* microphoneAvailableTable,
                                                      const juce::Array<bool>* cabinetUsesDefaultArchiveTable)
    : selectedCabinet (selectedCabinetId),
      microphoneAvailable (microphoneAvailableTable),
      cabinetUsesDefaultArchive (cabinetUsesDefaultArchiveTable)
{
}

int ComboButtonMicLookAndFeel::cabinetIndex() const noexcept
{
    // A null pointer or an ID outside 1..numCabinets gives -1; for example ID 0 gives -1 and ID 12
    // gives 11.
    if (selectedCabinet == nullptr || ! juce::isPositiveAndBelow (*selectedCabinet - 1, CabinetTables::numCabinets))
        return -1;

    return *selectedCabinet - 1;
}

bool ComboButtonMicLookAndFeel::usesDefaultArchive (int cabinet) const noexcept
{
    // False for a null table, for -1 and for any index past its end.
    return cabinetUsesDefaultArchive != nullptr
        && juce::isPositiveAndBelow (cabinet, cabinetUsesDefaultArchive->size())
        && cabinetUsesDefaultArchive->getUnchecked (cabinet);
}

bool ComboButtonMicLookAndFeel::isInstalled (int cabinet, int microphone) const noexcept
{
    // Rows are per cabinet and entries per microphone index; an index outside either array counts
    // as not installed.
    if (microphoneAvailable == nullptr || ! juce::isPositiveAndBelow (cabinet, microphoneAvailable->size()))
        return false;

    const auto& row = microphoneAvailable->getReference (cabinet);
    return juce::isPositiveAndBelow (microphone, row.size()) && row.getUnchecked (microphone);
}

bool ComboButtonMicLookAndFeel::isGreyed (const juce::String& microphoneName) const
{
    const auto cabinet = cabinetIndex();

    // Only cabinets served by the shared archive grey anything; all other cabinets show every
    // remaining item in the normal colour.
    if (! usesDefaultArchive (cabinet))
        return false;

    const auto* entry = findDefaultArchiveCabinet (cabinet + 1);

    // For cabinet ID 19, "57" and "VR2" keep the normal colour and every other microphone is
    // greyed; a flagged cabinet missing from the table greys all of them.
    return entry == nullptr || (microphoneName != entry->ownMicrophones[0] && microphoneName != entry->ownMicrophones[1]);
}

bool ComboButtonMicLookAndFeel::isHidden (const juce::String& microphoneName) const
{
    const auto cabinet = cabinetIndex();
    const auto microphone = getMicrophoneIndex (microphoneName);

    // Being installed always wins, so an installed microphone is never hidden.
    if (isInstalled (cabinet, microphone))
        return false;

    // With no cabinet selected, index -1 is neither installed nor shared-archive, so every
    // microphone is hidden.
    if (! usesDefaultArchive (cabinet))
        return true;

    // For cabinet ID 24, microphone 4 is hidden while uninstalled, but microphone 2 stays visible
    // and is greyed unless its name is "160" or "545D".
    if (const auto* entry = findDefaultArchiveCabinet (cabinet + 1))
        for (auto hidden : entry->hiddenUnlessInstalled)
            if (hidden == microphone)
                return true;

    return false;
}

void ComboButtonMicLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                    const juce::PopupMenu::Options&)
{
    SelectorLook::drawPopupBackground (*this, g, width, height);
}

void ComboButtonMicLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool isActive, bool isHighlighted,
                                                   bool isTicked, bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                   const juce::Colour*)
{
    if (isSeparator)
    {
        SelectorLook::drawSeparator (*this, g, area);
        return;
    }

    // The highlight is filled only for an active item.
    if (isHighlighted && isActive)
        SelectorLook::fillHighlight (*this, g, area);

    const auto colour = SelectorLook::itemColour (*this, isHighlighted, isActive, isTicked,
                                                  juce::Colour::fromString (tickedItemColour),
                                                  juce::Colour::fromString (isGreyed (text) ? unavailableItemColour
                                                                                            : itemColour));

    SelectorLook::drawItemContent (*this, g, area, isTicked, hasSubMenu, text, shortcutKeyText, icon, colour);
}

void ComboButtonMicLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                           int&, int& idealHeight)
{
    // JUCE keeps a zero-height item one pixel high: a sliver that cannot be picked. Everything
    // else keeps the size JUCE proposes.
    if (isSeparator || isHidden (text))
        idealHeight = 0;
}

void ComboButtonMicLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                              juce::ComboBox& box)
{
    SelectorLook::drawInvisibleBox (g, width, height, box);
}

juce::Label* ComboButtonMicLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return SelectorLook::createTextBox();
}

void ComboButtonMicLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    SelectorLook::positionText (box, label);
}

//==============================================================================
ComboButtonMic::ComboButtonMic (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                                const juce::String& parameterID, const int* selectedCabinet,
                                const juce::Array<juce::Array<bool>>* microphoneAvailable,
                                const juce::Array<bool>* cabinetUsesDefaultArchive)
    : audioProcessor (processor),
      parameterTree (tree),
      lookAndFeel (selectedCabinet, microphoneAvailable, cabinetUsesDefaultArchive)
{
    comboBox.setLookAndFeel (&lookAndFeel);
    comboBox.setRepaintsOnMouseActivity (true);
    comboBox.setInterceptsMouseClicks (true, false);
    // The listener callback is empty; the box's own onChange is meant to ask
    // isShowingWithoutWriting.
    comboBox.addListener (this);

    for (auto* parameter : audioProcessor.getParameters())
    {
        // Only the first parameter with a matching ID is used; with none, the box is empty and no
        // attachment exists.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == parameterID)
        {
            // The list keeps the parameter's order: item ID = choice index + 1.
            comboBox.addItemList (ranged->getAllValueStrings(), 1);
            // Created once the items exist, so every ID it may select is already in the box.
            attachment = std::make_unique<ComboBoxChoiceIdAttachment> (*ranged, comboBox, nullptr);
            break;
        }
    }

    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour::fromString ("FF000000"));
    addAndMakeVisible (comboBox);
}

ComboButtonMic::~ComboButtonMic()
{
    // An open list is drawn with the look, which goes with this widget.
    comboBox.hidePopup();
    comboBox.setLookAndFeel (nullptr);
    comboBox.removeListener (this);
    // Released while the box it observes still exists.
    attachment.reset();
}

void ComboButtonMic::resized()
{
    comboBox.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

bool ComboButtonMic::isShowingWithoutWriting() const noexcept
{
    // Without a matched parameter this is always false.
    return attachment != nullptr && attachment->isShowingWithoutWriting();
}
