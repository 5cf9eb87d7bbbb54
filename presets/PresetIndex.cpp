#include "presets/PresetManager.h"
#include "presets/PresetIndexIds.h"
#include "library/SafeFile.h"
#include "library/SafeXml.h"

#include <filesystem>

namespace
{
    juce::XmlElement::TextFormat indexTextFormat()
    {
        return juce::XmlElement::TextFormat();
    }

    namespace fs = std::filesystem;

    fs::path pathOf (const juce::File& file)
    {
        return fs::u8path (file.getFullPathName().toRawUTF8());
    }

    bool liesInside (const fs::path& path, const fs::path& root)
    {
        auto p = path.begin();

        for (const auto& part : root)
        {
            if (p == path.end() || *p != part)
                return false;

            ++p;
        }

        return true;
    }

    /** One walk of a preset folder tree.

        The tree is walked on the thread that builds every plug-in instance, and anyone can put
        anything into the shared folders, so the walk is bounded: it goes no deeper than
        PresetManager::maximumScanDepth folders below the root, looks at no more than
        PresetManager::maximumScanEntries directory entries in all (what lies beyond is left out
        of the index), and follows a symbolic link only to a folder inside the root that is not on
        the current branch. A link to "/" is therefore not followed, and a link back up the tree,
        however it is spelled, ends where it comes round again (folders are recognised by their
        file identifier, which sees through links).
    */
    class FolderScan
    {
    public:
        explicit FolderScan (const juce::File& rootFolder)
        {
            std::error_code error;
            root = fs::canonical (pathOf (rootFolder), error);

            if (error)
                root.clear();

            branch.add (rootFolder.getFileIdentifier());
        }

        juce::ValueTree scan (const juce::File& folder, int depth)
        {
            juce::StringArray subFolders, presetFiles;

            if (folder.isDirectory())
            {
                for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                {
                    if (entriesLeft <= 0)
                        break;

                    --entriesLeft;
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

            if (depth < PresetManager::maximumScanDepth)
            {
                for (const auto& path : subFolders)
                {
                    const juce::File subFolder (path);

                    if (subFolder.isSymbolicLink() && ! mayFollow (subFolder))
                        continue;

                    branch.add (subFolder.getFileIdentifier());
                    node.appendChild (scan (subFolder, depth + 1), nullptr);
                    branch.removeLast();
                }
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

    private:
        // Only a link can lead out of the tree or back up it; a real folder whose identifier
        // happens to equal an ancestor's lies on another file system.
        bool mayFollow (const juce::File& link) const
        {
            const auto identifier = link.getFileIdentifier();

            if (identifier == 0 || branch.contains (identifier) || root.empty())
                return false;

            std::error_code error;
            const auto target = fs::canonical (pathOf (link), error);
            return ! error && liesInside (target, root);
        }

        fs::path root;
        juce::Array<juce::uint64> branch;
        int entriesLeft = PresetManager::maximumScanEntries;
    };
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
    // keeps the root's type, so nothing but the root's name is taken from it (the rest is only
    // checked by the XML gate, which builds nothing). A missing, empty or damaged file therefore
    // starts a new index rather than leaving this instance without presets, and so does anything
    // but a regular file under that name: a link, or a pipe that would block the reader for ever.
    juce::MemoryBlock bytes;

    if (! indexFile.existsAsFile())
    {
        presetIndex = juce::ValueTree (PresetIndexIds::files);
    }
    else if (SafeXml::readFileWithLimit (indexFile, SafeXml::indexLimits.maximumBytes, bytes, SafeFile::Links::refuse))
    {
        const auto rootName = SafeXml::documentElementName (static_cast<const char*> (bytes.getData()), bytes.getSize(),
                                                            SafeXml::indexLimits);

        if (rootName.isNotEmpty())
            presetIndex = juce::ValueTree (juce::Identifier (rootName));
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

    // Replaced whole, so another instance reading it at the same moment sees the old or the new
    // index, never an empty or partial one. When it cannot be written, the index in memory still
    // serves this instance.
    SafeFile::replaceWhole (indexFile, [&xml] (juce::OutputStream& stream)
                            {
                                xml->writeTo (stream, indexTextFormat());
                                return true;
                            },
                            SafeFile::OutputStream::open, SafeFile::Placement::system(), fileAccess);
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
    return FolderScan (folder).scan (folder, 0);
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
