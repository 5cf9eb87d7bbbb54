#include "presets/PresetManager.h"
#include "presets/PresetIndexIds.h"
#include "library/SafeXml.h"

namespace
{
    juce::XmlElement::TextFormat indexTextFormat()
    {
        return juce::XmlElement::TextFormat();
    }

    // Folders are recognised by their file identifier, which sees through symbolic links, so a link
    // that leads back to a folder on the current branch is noticed however it is spelled.
    juce::ValueTree scanFolder (const juce::File& folder, juce::Array<juce::uint64>& branch)
    {
        juce::StringArray subFolders, presetFiles;

        if (folder.isDirectory())
        {
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto& file = entry.getFile();

                if (entry.isDirectory())
                    subFolders.add (file.getFullPathName());
                else if (file.hasFileExtension (PresetIndexIds::extension))
                    presetFiles.add (file.getFullPathName());
            }
        }

        subFolders.sortNatural();
        presetFiles.sortNatural();

        juce::ValueTree node (PresetIndexIds::folder);
        node.setProperty (PresetIndexIds::name, folder.getFileName(), nullptr);

        for (const auto& path : subFolders)
        {
            const juce::File subFolder (path);
            const auto identifier = subFolder.getFileIdentifier();

            // Only a link can lead back up the tree; a real folder whose identifier happens to equal an
            // ancestor's lies on another file system.
            if (subFolder.isSymbolicLink() && identifier != 0 && branch.contains (identifier))
                continue;

            branch.add (identifier);
            node.appendChild (scanFolder (subFolder, branch), nullptr);
            branch.removeLast();
        }

        for (const auto& path : presetFiles)
        {
            juce::ValueTree preset (PresetIndexIds::preset);
            preset.setProperty (PresetIndexIds::name, juce::File (path).getFileName(), nullptr);
            preset.setProperty (PresetIndexIds::path, path, nullptr);
            node.appendChild (preset, nullptr);
        }

        PresetManager::NameOrder order;
        node.sort (order, nullptr, false);
        return node;
    }
}

//==============================================================================
juce::File PresetManager::getIndexFile() const
{
    return getPresetFolder (settingsFolderNumber).getChildFile ("files.xml");
}

void PresetManager::loadIndex()
{
    const auto indexFile = getIndexFile();

    // The file's entries are never used: every load rebuilds them from the folders. Reading it only
    // keeps the root's type. A missing, empty or damaged file therefore starts a new index rather
    // than leaving this instance without presets. The file is parsed from its text through the XML
    // gate, never by a parser that could follow a reference to another file.
    if (! indexFile.existsAsFile())
    {
        presetIndex = juce::ValueTree (PresetIndexIds::files);
    }
    else if (auto document = SafeXml::parseFile (indexFile, SafeXml::indexLimits))
    {
        presetIndex = juce::ValueTree::fromXml (*document);
    }

    if (! presetIndex.isValid())
        presetIndex = juce::ValueTree (PresetIndexIds::files);

    refreshIndex();
}

void PresetManager::saveIndex()
{
    if (! presetIndex.isValid())
        return;

    const auto indexFile = getIndexFile();

    if (indexFile.getParentDirectory() == juce::File() || indexFile.isDirectory())
        return;

    auto xml = presetIndex.createXml();

    if (xml == nullptr)
        return;

    // The file is written beside its target and then moved over it, so another instance reading it
    // at the same moment sees the old or the new index, never an empty or partial one. When it
    // cannot be written, the index in memory still serves this instance.
    juce::TemporaryFile temporary (indexFile);

    if (xml->writeTo (temporary.getFile(), indexTextFormat()))
        temporary.overwriteTargetFileWithTemporary();
}

void PresetManager::refreshIndex()
{
    auto fresh = buildIndexTree();

    if (presetIndex.isValid())
        presetIndex.copyPropertiesAndChildrenFrom (fresh, nullptr);

    auto defaultPreset = findDefaultPreset();
    auto factoryTree = getKindTree (factoryKind);

    if (factoryTree.isValid() && defaultPreset.isValid())
    {
        factoryTree.removeChild (defaultPreset, nullptr);
        factoryTree.addChild (defaultPreset, 0, nullptr);
    }

    saveIndex();
}

juce::ValueTree PresetManager::buildIndexTree() const
{
    juce::ValueTree root (PresetIndexIds::files);

    addKindTree (root, PresetIndexIds::factory.toString(), factoryFolderNumber);
    addKindTree (root, PresetIndexIds::artists.toString(), artistsFolderNumber);
    addKindTree (root, PresetIndexIds::user.toString(), userFolderNumber);

    return root;
}

void PresetManager::addKindTree (juce::ValueTree& root, const juce::String& kindName, int folderNumber) const
{
    juce::ValueTree kindNode { juce::Identifier (kindName) };
    kindNode.appendChild (scanPresetFolder (getPresetFolder (folderNumber)), nullptr);
    root.appendChild (kindNode, nullptr);
}

juce::ValueTree PresetManager::scanPresetFolder (const juce::File& folder)
{
    juce::Array<juce::uint64> branch { folder.getFileIdentifier() };
    return scanFolder (folder, branch);
}

int PresetManager::comparePresetNames (const juce::ValueTree& first, const juce::ValueTree& second)
{
    const auto firstName = first.getProperty (PresetIndexIds::name).toString().replace (" ", {});
    const auto secondName = second.getProperty (PresetIndexIds::name).toString().replace (" ", {});

    return firstName.compareNatural (secondName);
}

juce::ValueTree PresetManager::findPresetByPath (const juce::ValueTree& tree, const juce::String& path)
{
    if (path.isEmpty())
        return {};

    for (const auto& child : tree)
    {
        if (child.getNumChildren() == 0)
        {
            if (child.getProperty (PresetIndexIds::path).toString() == path)
                return child;
        }
        else if (auto found = findPresetByPath (child, path); found.isValid())
        {
            return found;
        }
    }

    return {};
}
