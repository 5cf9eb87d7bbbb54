/*
 * Builds the preset display's number and name, and the preset menu, from the store's index trees.
 * refreshPresetDisplay numbers the current preset by its place among its siblings, then rebuilds
 * the whole menu with one submenu per kind, factory through user. showPresetMenu rebuilds the menu
 * before it is shown. Each item selects its node and refreshes the display in turn.
 */
#include "menubar/MenuComponent.h"
#include "menubar/PresetNumber.h"
#include "presets/PresetManager.h"

namespace kestrine
{
namespace
{
    const juce::Identifier presetType { "preset" };
    const juce::Identifier folderType { "presets" };
    const juce::Identifier nameProperty { "name" };
}

void MenuComponent::refreshPresetDisplay (bool updateLabel)
{
    auto& store = *presetManager;

    if (updateLabel)
    {
        const auto current = store.currentPreset;
        // The number counts only the preset-type siblings before the current one, so folders are
        // skipped: with children [folder, A, B] and B current, count is 1.
        int count = 0;

        for (const auto& sibling : current.getParent())
        {
            if (sibling == current)
                break;

            if (sibling.hasType (presetType))
                ++count;
        }

        auto& label = *presetLabel;
        // The default preset is numbered 0, which a zero-based factory display shows as "00.".
        label.presetNumber = store.findDefaultPreset() == current ? 0 : count;
        label.presetName = store.getPresetFile (current).getFileNameWithoutExtension();
        // Factory numbers start at "00." and others at "01.", so the same count of 1 shows as
        // "01." or "02.".
        label.numberZeroBased = store.getPresetKind (current) == PresetManager::factoryKind;
        label.nameLabel.setText (label.presetName, juce::dontSendNotification);
        label.repaint();
    }

    // The old menu is detached from the look-and-feel before it is replaced.
    if (presetMenu != nullptr)
        presetMenu->setLookAndFeel (nullptr);

    presetMenu = std::make_unique<juce::PopupMenu>();
    presetMenu->setLookAndFeel (&labelLookAndFeel);

    for (int kind = PresetManager::factoryKind; kind <= PresetManager::userKind; ++kind)
        addPresetTreeToMenu (*presetMenu, store.getKindTree (kind));
}

void MenuComponent::addPresetTreeToMenu (juce::PopupMenu& menu, const juce::ValueTree& tree)
{
    const auto title = tree.getProperty (nameProperty).toString();
    const auto factoryRoot = tree.isValid() && tree == presetManager->getKindTree (PresetManager::factoryKind);
    juce::PopupMenu sub;

    // Folders come first, each as a nested submenu built by recursion, ahead of the presets at
    // this level.
    for (const auto& child : tree)
        if (child.hasType (folderType))
            addPresetTreeToMenu (sub, child);

    int counter = 0;

    for (const auto& child : tree)
    {
        if (child.hasType (folderType))
            continue;

        // A scanned preset's name is its file's, a saved one's the name as typed; only the
        // extension at the end goes, so that a name with dots of its own is shown whole.
        const auto name = withoutPresetExtension (child.getProperty (nameProperty).toString());
        const auto text = formatPresetNumber (counter, factoryRoot) + name;

        // The SafePointer makes an item chosen after the bar has gone do nothing.
        auto action = [safeThis = juce::Component::SafePointer<MenuComponent> (this), node = child]
        {
            if (safeThis == nullptr)
                return;

            safeThis->presetManager->selectPreset (node);
            safeThis->refreshPresetDisplay (true);
        };

        // Only the current preset's item carries currentPresetItemId.
        if (child == presetManager->currentPreset)
        {
            juce::PopupMenu::Item item (text);
            item.itemID = currentPresetItemId;
            item.action = std::move (action);
            sub.addItem (std::move (item));
        }
        else
        {
            sub.addItem (text, std::move (action));
        }

        ++counter;
    }

    menu.addSubMenu (title, sub, true);
}

void MenuComponent::showPresetMenu()
{
    refreshPresetDisplay (false);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (presetLabel.get())
                             .withMinimumWidth (presetLabel->getWidth())
                             .withStandardItemHeight (50);

    // The flag stays set until the asynchronous menu is dismissed and its callback clears it.
    presetMenuOpen = true;
    presetMenu->showMenuAsync (options, [safeThis = juce::Component::SafePointer<MenuComponent> (this)] (int)
    {
        if (safeThis != nullptr)
            safeThis->presetMenuOpen = false;
    });
}
} // namespace kestrine
