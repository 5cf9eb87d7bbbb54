#include "presets/PresetManager.h"
#include "presets/PresetIndexIds.h"

PresetManager::PresetManager (juce::AudioProcessor& p,
                              juce::String settings,
                              juce::String userFolder,
                              juce::AudioProcessorValueTreeState* tree,
                              juce::String defaultName,
                              juce::String code)
    : productCode (std::move (code)),
      processor (&p),
      settingsFolder (std::move (settings)),
      userPresetFolder (std::move (userFolder)),
      defaultPresetName (std::move (defaultName)),
      valueTreeState (tree)
{
    loadIndex();
}

PresetManager::~PresetManager() = default;

//==============================================================================
juce::File PresetManager::getPresetFolder (int folderNumber) const
{
    auto createIfMissing = [] (const juce::File& folder)
    {
        if (folder == juce::File() || ! folder.exists())
            folder.createDirectory();

        return folder;
    };

    switch (folderNumber)
    {
        case settingsFolderNumber:
            return createIfMissing (juce::File (settingsFolder));

        case factoryFolderNumber:
        case artistsFolderNumber:
        {
            auto settings = getPresetFolder (settingsFolderNumber);

            // A settings folder that the platform cannot name stays empty rather than becoming a
            // folder relative to wherever the program happens to run.
            if (settings == juce::File())
                return {};

            return createIfMissing (settings.getChildFile ("Presets")
                                            .getChildFile (folderNumber == factoryFolderNumber ? "Factory" : "Artists"));
        }

        case userFolderNumber:
            return createIfMissing (juce::File (userPresetFolder));

        default:
            return {};
    }
}

juce::ValueTree PresetManager::getKindTree (int kind) const
{
    juce::Identifier kindType;

    switch (kind)
    {
        case factoryKind: kindType = PresetIndexIds::factory; break;
        case artistsKind: kindType = PresetIndexIds::artists; break;
        case userKind:    kindType = PresetIndexIds::user; break;
        default:          return {};
    }

    auto kindNode = presetIndex.getChildWithName (kindType);

    if (kindNode.isValid() && kindNode.getNumChildren() > 0)
        return kindNode.getChild (0);

    return {};
}

int PresetManager::getPresetKind (const juce::ValueTree& node) const
{
    for (auto kind : { factoryKind, artistsKind, userKind })
    {
        auto kindTree = getKindTree (kind);

        if (kindTree.isValid() && node.isAChildOf (kindTree))
            return kind;
    }

    return noKind;
}

int PresetManager::getCurrentPresetKind() const
{
    return getPresetKind (currentPreset);
}

juce::ValueTree PresetManager::findDefaultPreset() const
{
    auto factoryTree = getKindTree (factoryKind);

    if (! factoryTree.isValid())
        return {};

    return factoryTree.getChildWithProperty (PresetIndexIds::name, defaultPresetName + "." + PresetIndexIds::extension);
}

juce::File PresetManager::getPresetFile (const juce::ValueTree& node) const
{
    // The relative path is built from the node's place in the tree, so a node moved or renamed in
    // the index names the file where it now stands, whatever its "path" says.
    auto relativePath = "/" + node.getProperty (PresetIndexIds::name).toString();

    for (auto ancestor = node.getParent(); ancestor.isValid() && ancestor.hasType (PresetIndexIds::folder);
         ancestor = ancestor.getParent())
    {
        relativePath = "/" + ancestor.getProperty (PresetIndexIds::name).toString() + relativePath;
    }

    const auto kind = getPresetKind (node);
    const auto folderNumber = kind == factoryKind ? factoryFolderNumber
                            : kind == artistsKind ? artistsFolderNumber
                                                  : userFolderNumber;

    // The folder trees are named by getFileName when scanned, so the same call finds the name again
    // (a folder name with a dot would otherwise lose its last part).
    const auto folder = getPresetFolder (folderNumber);
    const auto folderName = folder.getFileName();

    const auto nameStart = folderName.isEmpty() ? -1 : relativePath.indexOf (folderName);
    relativePath = nameStart < 0 ? juce::String() : relativePath.substring (nameStart + folderName.length());

    const auto file = juce::File (folder.getFullPathName() + relativePath);

    // A name typed for a new preset comes without the extension and may hold dots of its own
    // ("Crunch 1.5"): the extension goes after the whole name, which is never cut at its last dot.
    if (file.hasFileExtension (PresetIndexIds::extension))
        return file;

    return file.getSiblingFile (file.getFileName() + "." + PresetIndexIds::extension);
}
