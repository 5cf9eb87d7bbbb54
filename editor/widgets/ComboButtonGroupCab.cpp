/*
 * A look-and-feel for the cabinet selector and a component that builds that selector from a choice
 * parameter. The look greys and badges any item whose cabinet is flagged unavailable in a table it
 * does not own, and it widens the list so the badge fits. The component finds the processor's
 * parameter with the given ID and sorts its value strings. It files them into three sub-menus by
 * their first character, gives each item the ID cabinet index + 1, and binds the box through
 * ComboBoxChoiceIdAttachment. The look is a member installed on the box, so the destructor must
 * take it off before members are destroyed.
 */
#include "editor/widgets/ComboButtonGroupCab.h"

#include "editor/widgets/CachedPicture.h"
#include "editor/widgets/SelectorLook.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

//==============================================================================
ComboButtonCabLookAndFeel::ComboButtonCabLookAndFeel (const juce::Array<bool>* cabinetAvailableTable)
    : cabinetAvailable (cabinetAvailableTable),
      badgeImage (getCachedPicture (EmbeddedResources::Picture::badgeImage)),
      highlightedBadgeImage (getCachedPicture (EmbeddedResources::Picture::highlightedBadgeImage))
{
}

bool ComboButtonCabLookAndFeel::isUnavailable (const juce::String& itemText) const
{
    // The popup hands over only the item's text, not its ID, so availability is found by mapping
    // the display name back to a cabinet index.
    const auto index = getCabinetIndexFromDisplayName (itemText);

    // Headers and foreign texts give -1; a table shorter than the cabinet list marks nothing.
    return cabinetAvailable != nullptr
        && juce::isPositiveAndBelow (index, cabinetAvailable->size())
        && ! cabinetAvailable->getUnchecked (index);
}

void ComboButtonCabLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                    const juce::PopupMenu::Options&)
{
    SelectorLook::drawPopupBackground (*this, g, width, height);
}

void ComboButtonCabLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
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

    const auto unavailable = isUnavailable (text);
    // An item counts as highlighted only while it is also active, so an inactive item under the
    // mouse gets neither the fill nor the larger badge.
    const auto highlighted = isHighlighted && isActive;

    if (highlighted)
        SelectorLook::fillHighlight (*this, g, area);

    // The unavailable grey is passed in place of the normal colour, with the ticked colour
    // alongside; SelectorLook::itemColour chooses between them from the item's state.
    const auto colour = SelectorLook::itemColour (*this, isHighlighted, isActive, isTicked,
                                                  juce::Colour::fromString (tickedItemColour),
                                                  juce::Colour::fromString (unavailable ? unavailableItemColour
                                                                                        : itemColour));

    if (unavailable)
    {
        // The two areas share a centre: 28x12 at (319,3) and 30x14 at (318,2) both centre on
        // (333,9), so the highlighted badge grows one pixel on each side.
        const auto& badge = highlighted ? highlightedBadgeImage : badgeImage;
        // Both areas are relative to the item's top-left corner, so they are shifted by the item's
        // position in the list.
        const auto target = (highlighted ? highlightedBadgeArea() : badgeArea()) + area.getPosition();

        // An invalid picture is skipped, leaving the item grey with no badge.
        if (badge.isValid())
            g.drawImage (badge, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                         0, 0, badge.getWidth(), badge.getHeight());
    }

    // Text is drawn after the badge, so it lies on top wherever the two overlap.
    SelectorLook::drawItemContent (*this, g, area, isTicked, hasSubMenu, text, shortcutKeyText, icon, colour);
}

void ComboButtonCabLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                           int standardMenuItemHeight, int& idealWidth,
                                                           int& idealHeight)
{
    // The base size comes first; the width is then raised to minimumItemWidth, 352 = highlighted
    // badge x 318 + its width 30 + a 4-pixel margin.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    // JUCE sizes a list to its longest text; the badge sits at a fixed place further right, so
    // without this the badge of a short name would be cut off.
    if (! isSeparator)
        idealWidth = juce::jmax (idealWidth, minimumItemWidth);
}

void ComboButtonCabLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                              juce::ComboBox& box)
{
    SelectorLook::drawInvisibleBox (g, width, height, box);
}

juce::Label* ComboButtonCabLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the returned label.
    return SelectorLook::createTextBox();
}

void ComboButtonCabLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    SelectorLook::positionText (box, label);
}

//==============================================================================
ComboButtonGroupCab::ComboButtonGroupCab (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                                          const juce::String& parameterID, const juce::Array<bool>* cabinetAvailable)
    : audioProcessor (processor),
      parameterTree (tree),
      lookAndFeel (cabinetAvailable)
{
    // The look is a member of this widget, which is why the destructor must remove it from the box
    // again.
    comboBox.setLookAndFeel (&lookAndFeel);
    comboBox.setRepaintsOnMouseActivity (true);
    // The box takes clicks itself but its children do not, so its text label never swallows a
    // click.
    comboBox.setInterceptsMouseClicks (true, false);
    comboBox.addListener (this);
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour::fromString ("FF000000"));

    // Only the first parameter with a matching ID is used; with none, the box stays empty and no
    // attachment exists.
    for (auto* parameter : audioProcessor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || ranged->getParameterID() != parameterID)
            continue;

        auto names = ranged->getAllValueStrings();
        // Sorting (ignoring case) orders items by name within each sub-menu, while IDs stay tied
        // to cabinet index, so list order and choice order differ.
        names.sort (true);

        for (const auto& name : names)
        {
            const auto index = getCabinetIndexFromDisplayName (name);

            // A choice text that is no cabinet name would get ID 0, which a combo box cannot hold.
            if (index < 0)
                continue;

            // A first character '1' picks sub-menu 0, '2' picks 1, and any other character picks
            // 2, the same order as getGroupNames.
            auto& group = groupMenus[name.startsWith ("1") ? 0 : (name.startsWith ("2") ? 1 : 2)];
            // ID = index + 1, so cabinet index 0 gets ID 1; the attachment maps IDs, not
            // positions, to the parameter.
            group.addItem (index + 1, name, true, false);
        }

        // addSubMenu takes the menu by value, so the sub-menus are added only after every item has
        // been filed into them.
        for (int i = 0; i < 3; ++i)
            comboBox.getRootMenu()->addSubMenu (getGroupNames()[i], groupMenus[i], true);

        // Created last, once every ID it may select is already in the box.
        attachment = std::make_unique<ComboBoxChoiceIdAttachment> (*ranged, comboBox, nullptr);
        break;
    }

    addAndMakeVisible (comboBox);
}

ComboButtonGroupCab::~ComboButtonGroupCab()
{
    // An open list is drawn with the look, which goes with this widget.
    comboBox.hidePopup();
    comboBox.setLookAndFeel (nullptr);
    comboBox.removeListener (this);
    // Released while the box it observes still exists.
    attachment.reset();
}

void ComboButtonGroupCab::resized()
{
    comboBox.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void ComboButtonGroupCab::showWithoutWriting (int itemId)
{
    // Without a matched parameter there is no attachment and the call does nothing.
    if (attachment != nullptr)
        attachment->showWithoutWriting (itemId);
}

bool ComboButtonGroupCab::isShowingWithoutWriting() const noexcept
{
    return attachment != nullptr && attachment->isShowingWithoutWriting();
}

const juce::StringArray& ComboButtonGroupCab::getGroupNames()
{
    // Built on first call; entry i names groupMenus[i].
    static const juce::StringArray names { "1x12 cabs", "2x10 & 2x12 cabs", "4x12 cabs" };
    return names;
}
