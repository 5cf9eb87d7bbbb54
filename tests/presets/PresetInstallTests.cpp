/*
 * Checks the installer that writes the built-in preset definitions into the Factory and Artists
 * folders under a settings root, and how a processor started afterwards uses those files. Each
 * test installs before calling startProcessor. The outcome reports the files written and the
 * folders skipped. Every definition's file is found through the index and selected, and its
 * parameter values are read back for comparison.
 */
#include "PresetTestFixture.h"
#include "PresetDefinitions.h"
#include "PresetInstaller.h"

//==============================================================================
using PresetInstallTest = PresetTest;

TEST_F (PresetInstallTest, AFreshProcessorStartsOnTheDefaultOnceThePresetsAreInstalled)
{
    // On a fresh root the written count equals the number of definitions, so every definition got
    // its own file.
    const auto outcome = PresetInstaller::installPresets (settings());

    EXPECT_FALSE (outcome.failed);
    EXPECT_EQ (outcome.written, (int) getPresetDefinitions().size());
    EXPECT_TRUE (factory().getChildFile ("Vantreli.preset").existsAsFile());

    // Building the presets touched nothing of this root but the preset folders.
    EXPECT_FALSE (settings().getChildFile ("files.xml").exists());
    // Neither the index file nor the IR folder exists after installing, only the preset folders.
    EXPECT_FALSE (folders.irFolder().exists());

    auto& presets = startProcessor();

    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
    EXPECT_EQ (presets.getCurrentPresetKind(), PresetManager::factoryKind);
    EXPECT_EQ (statePath(), factory().getChildFile ("Vantreli.preset").getFullPathName());
    // After install the Artists tree has two top-level children.
    EXPECT_EQ (presets.getKindTree (PresetManager::artistsKind).getNumChildren(), 2);
}

TEST_F (PresetInstallTest, EveryInstalledPresetAppliesItsOwnValues)
{
    PresetInstaller::installPresets (settings());
    auto& presets = startProcessor();
    auto& tree = processor->getValueTreeState();

    for (const auto& definition : getPresetDefinitions())
    {
        SCOPED_TRACE (definition.name);
        // A preset without an artist goes straight into Factory; one with an artist goes into a
        // folder named after that artist under Artists.
        const auto file = definition.artist.isEmpty()
                            ? factory().getChildFile (definition.name + ".preset")
                            : artists().getChildFile (definition.artist).getChildFile (definition.name + ".preset");

        // A preset file is exactly one state block.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The file must be larger than its fixed four-byte tag, and it must end with a zero byte.
        ASSERT_GT (bytes.getSize(), 9u);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "VC2!");
        EXPECT_EQ (bytes[bytes.getSize() - 1], 0);

        auto node = PresetManager::findPresetByPath (presets.presetIndex, file.getFullPathName());
        ASSERT_TRUE (node.isValid());
        presets.selectPreset (node);

        // selectPreset loads the file, so each parameter read back must equal the definition's
        // value exactly.
        for (const auto& [id, value] : definition.values)
            EXPECT_EQ (tree.getRawParameterValue (id)->load(), value) << id;
    }
}

TEST_F (PresetInstallTest, FoldersThatAlreadyHoldPresetsAreLeftAlone)
{
    const auto own = writePreset (factory().getChildFile ("Sub/Own.preset"), 1);

    // A preset anywhere in Factory, even nested in Sub, makes the installer skip that folder while
    // it still fills Artists. A second run skips both folders, writes nothing, and leaves the
    // user's own file in place.
    const auto first = PresetInstaller::installPresets (settings());
    EXPECT_TRUE (first.factorySkipped);
    EXPECT_FALSE (first.artistsSkipped);
    EXPECT_FALSE (factory().getChildFile ("Vantreli.preset").exists());
    EXPECT_TRUE (artists().findChildFiles (juce::File::findFiles, true, "*.preset").size() > 0);

    const auto second = PresetInstaller::installPresets (settings());
    EXPECT_TRUE (second.factorySkipped);
    EXPECT_TRUE (second.artistsSkipped);
    EXPECT_EQ (second.written, 0);
    EXPECT_TRUE (own.existsAsFile());
}
