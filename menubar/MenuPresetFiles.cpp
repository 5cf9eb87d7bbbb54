#include "menubar/DialogLayer.h"
#include "menubar/MenuComponent.h"
#include "presets/PresetIndexIds.h"
#include "presets/PresetManager.h"

namespace kestrine
{
namespace
{
    const juce::String presetPattern { "*.preset" };
}

void MenuComponent::makeUserPresetFolder() const
{
    const auto& path = presetManager->userPresetFolder;

    if (juce::File::isAbsolutePath (path) && ! juce::File (path).isDirectory())
        juce::File (path).createDirectory();
}

void MenuComponent::chooseFileToLoad()
{
    makeUserPresetFolder();

    const auto folder = juce::File::isAbsolutePath (presetManager->userPresetFolder) ? juce::File (presetManager->userPresetFolder)
                                                                                      : juce::File();

    fileDialog = DialogLayer::get().chooseFileToOpen ("Load preset file", folder, presetPattern,
                                         [safeThis = juce::Component::SafePointer<MenuComponent> (this)] (const juce::File& file)
                                         {
                                             if (safeThis != nullptr)
                                                 safeThis->onLoadPresetChosen (file);
                                         });
}

void MenuComponent::chooseFileToSave()
{
    makeUserPresetFolder();

    const auto folder = juce::File::isAbsolutePath (presetManager->userPresetFolder) ? juce::File (presetManager->userPresetFolder)
                                                                                      : juce::File();

    fileDialog = DialogLayer::get().chooseFileToSave ("Save preset file", folder, presetPattern,
                                         [safeThis = juce::Component::SafePointer<MenuComponent> (this)] (const juce::File& file)
                                         {
                                             if (safeThis != nullptr)
                                                 safeThis->onSavePresetChosen (file);
                                         });
}

void MenuComponent::confirmDelete()
{
    // Only a user preset can be deleted; a folder or any other preset is not offered, so the user
    // is never asked about something that would not happen.
    if (presetManager->getCurrentPresetKind() != PresetManager::userKind
        || ! presetManager->currentPreset.hasType ("preset"))
        return;

    // The answer is about the preset shown now; the box stays open on its own, and a host restore,
    // a step or a menu choice meanwhile moves the current preset elsewhere.
    DialogLayer::get().showYesNoBox (juce::MessageBoxIconType::NoIcon, "Delete preset",
                                     "Are you sure you want to delete the current preset?",
                                     [safeThis = juce::Component::SafePointer<MenuComponent> (this),
                                      askedAbout = presetManager->currentPreset] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->onDeleteConfirmed (result, askedAbout);
                                     });
}

//==============================================================================
void MenuComponent::onLoadPresetChosen (const juce::File& file)
{
    // The display follows through the restore flag and the timer, and only for an indexed preset.
    if (file != juce::File() && file.existsAsFile())
        presetManager->loadPresetFile (file);
}

juce::String MenuComponent::withoutPresetExtension (const juce::String& fileName)
{
    const auto extension = "." + PresetIndexIds::extension;
    return fileName.endsWithIgnoreCase (extension) ? fileName.dropLastCharacters (extension.length()) : fileName;
}

void MenuComponent::onSavePresetChosen (const juce::File& file)
{
    if (file == juce::File())
        return;

    saveUnderName (withoutPresetExtension (file.getFileName()), file);
}

void MenuComponent::saveUnderName (const juce::String& name, const juce::File& confirmedFile)
{
    // A name with nothing left once cleaned names no file of its own; nothing is saved.
    if (! presetManager->setPendingPresetName (name))
        return;

    // The store decides the folder and the name's extension, so the file it writes may not be the
    // one the dialog warned about; an existing file the user has not confirmed is asked about.
    const auto target = presetManager->getSaveTargetFile();

    if (target != confirmedFile && target.existsAsFile())
    {
        DialogLayer::get().showYesNoBox (juce::MessageBoxIconType::WarningIcon, "Replace preset",
                                         "The preset file \"" + target.getFileName() + "\" already exists in \""
                                             + target.getParentDirectory().getFullPathName()
                                             + "\". Do you want to replace it?",
                                         [safeThis = juce::Component::SafePointer<MenuComponent> (this), name, target] (int result)
                                         {
                                             if (safeThis != nullptr && result != 0)
                                                 safeThis->saveUnderName (name, target);
                                         });
        return;
    }

    // A save that failed changed nothing in the store, so the display goes on showing the preset
    // that was current (and drops a name typed into it); the user is told, as for a failed export.
    const auto saved = presetManager->saveCurrentPreset();
    refreshPresetDisplay (true);

    if (! saved)
        DialogLayer::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, saveFailedTitle,
                                           saveFailedMessage + target.getFullPathName());
}

void MenuComponent::onDeleteConfirmed (int result, const juce::ValueTree& askedAbout)
{
    // Only the very node the user was asked about is deleted, and only while it is still current:
    // another preset, even one in its place after a rebuild of the index, was never confirmed.
    if (result == 0 || ! askedAbout.isValid() || askedAbout != presetManager->currentPreset)
        return;

    presetManager->deleteCurrentPreset();
    refreshPresetDisplay (true);
}
} // namespace kestrine
