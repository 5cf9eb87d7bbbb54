#include "presets/PresetManager.h"
#include "presets/PresetIndexIds.h"

namespace
{
    // The name becomes part of a file path, so it must name a file in the chosen folder and nothing
    // else: path separators and drive colons are dropped, and so are leading dots, so that a name
    // such as "../x" cannot climb out of the preset folder.
    juce::String toFileNamePart (const juce::String& name)
    {
        return name.removeCharacters ("/\\:").trimCharactersAtStart (".");
    }
}

bool PresetManager::setPendingPresetName (const juce::String& name)
{
    const auto safeName = toFileNamePart (name);

    // An empty name would be written as the folder's own name beside the folder ("User.preset"),
    // where the next rebuild of the index loses it and the next empty name overwrites it.
    if (safeName.isEmpty())
    {
        pendingPreset = juce::ValueTree();
        return false;
    }

    const auto folder = getPresetFile (currentPreset).getParentDirectory();
    const auto path = folder.getChildFile (safeName.toLowerCase() + "." + PresetIndexIds::extension).getFullPathName();

    juce::ValueTree pending (PresetIndexIds::preset);
    pending.setProperty (PresetIndexIds::name, safeName, nullptr);
    pending.setProperty (PresetIndexIds::path, path, nullptr);
    pendingPreset = pending;
    return true;
}

juce::File PresetManager::getSaveTargetFile()
{
    const auto pendingPath = pendingPreset.getProperty (PresetIndexIds::path).toString();

    if (! pendingPreset.hasType (PresetIndexIds::preset) || pendingPath == currentPreset.getProperty (PresetIndexIds::path).toString())
        return getPresetKind (currentPreset) == noKind ? juce::File() : getPresetFile (currentPreset);

    auto userTree = getKindTree (userKind);
    auto parent = userTree.isValid() && currentPreset.isAChildOf (userTree) ? currentPreset.getParent() : userTree;

    if (! parent.isValid())
        return {};

    // The file follows the node's place and name, so a stand-in is put where saving would put the
    // node, asked for its file and taken out again.
    juce::ValueTree standIn (PresetIndexIds::preset);
    standIn.setProperty (PresetIndexIds::name, pendingPreset.getProperty (PresetIndexIds::name), nullptr);
    parent.appendChild (standIn, nullptr);
    const auto file = getPresetFile (standIn);
    parent.removeChild (standIn, nullptr);
    return file;
}

bool PresetManager::saveCurrentPreset()
{
    // A node outside every folder tree (one that could not be placed, or one deleted since) has no
    // folder of its own; its file would land beside the user preset folder, so nothing is written.
    const auto target = getSaveTargetFile();

    if (target == juce::File())
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A folder of the index that was deleted from the disk since the scan is the preset's place
    // all the same.
    if (! target.getParentDirectory().isDirectory())
        target.getParentDirectory().createDirectory();

    // The file is written before anything else changes, and replaces the old one only once it is
    // complete: a save that fails (a full disk) leaves the old preset, the index, the current
    // preset and the compare memory as they were, and no file under a new name.
    if (! SafeFile::replaceWithData (target, state.getData(), state.getSize(), openPresetStream, fileAccess))
        return false;

    const auto pendingPath = pendingPreset.getProperty (PresetIndexIds::path).toString();

    // Only a node made for a name is placed: the menu bar's timer may have left the restored state
    // tree here, which must never become part of the index. Such a node has a place, or there
    // would have been no target.
    if (pendingPreset.hasType (PresetIndexIds::preset) && pendingPath != currentPreset.getProperty (PresetIndexIds::path).toString())
    {
        auto userTree = getKindTree (userKind);
        const auto underUser = userTree.isValid() && currentPreset.isAChildOf (userTree);
        auto parent = underUser ? currentPreset.getParent() : userTree;

        // The new node stands for the file just written; any entry already standing for that file
        // (the preset saved over, under whatever spelling the scan or an earlier save gave it, the
        // current preset included) goes, so the file is listed once.
        for (int i = parent.getNumChildren(); --i >= 0;)
        {
            const auto sibling = parent.getChild (i);

            if (sibling.hasType (PresetIndexIds::preset) && getPresetFile (sibling) == target)
                parent.removeChild (i, nullptr);
        }

        if (underUser && currentPreset.getProperty (PresetIndexIds::name).toString() == PresetIndexIds::placeholderName)
            parent.removeChild (currentPreset, nullptr);

        parent.addChild (pendingPreset, -1, nullptr);

        NameOrder order;
        parent.sort (order, nullptr, false);

        currentPreset = pendingPreset;
        pendingPreset = juce::ValueTree();
    }

    (compareSlot != 0 ? compareStateB : compareStateA) = std::move (state);
    return true;
}

void PresetManager::deleteCurrentPreset()
{
    // Only a preset stands for a file of its own; a folder node would name a file beside the folder
    // that belongs to nobody.
    if (! currentPreset.hasType (PresetIndexIds::preset) || getPresetKind (currentPreset) != userKind)
        return;

    const auto file = getPresetFile (currentPreset);

    if (file != juce::File() && file.existsAsFile())
        file.deleteFile();

    currentPreset.getParent().removeChild (currentPreset, nullptr);

    loadIndex();
    selectInitialPreset();
}
