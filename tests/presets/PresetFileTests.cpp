/*
 * Tests how PresetManager turns index nodes into files, finds the default preset and looks up the
 * tree of each kind. Each test writes preset files first and then starts a processor through the
 * fixture, whose manager builds its index from those folders. The first test overwrites every
 * "path" property and checks that getPresetFile derives the file only from a node's ancestors and
 * name. The second restarts the processor with a different factory folder for each case. The third
 * removes parts of the built index to show what getKindTree requires.
 */
#include "PresetTestFixture.h"

//==============================================================================
using PresetFileTest = PresetTest;

TEST_F (PresetFileTest, PresetFilesFollowThePlaceInTheIndexNeverThePathProperty)
{
    // Written before startProcessor so that the index built at start-up contains them.
    writePreset (factory().getChildFile ("Vantreli.preset"));
    writePreset (factory().getChildFile ("Crunch/Lead.preset"));
    writePreset (artists().getChildFile ("Someone/Deep/Tone.preset"));
    writePreset (user().getChildFile ("Live/Lead.preset"));
    writePreset (user().getChildFile ("Solo.txt.preset"));

    auto& presets = startProcessor();
    auto factoryTree = presets.getKindTree (PresetManager::factoryKind);
    auto userTree = presets.getKindTree (PresetManager::userKind);

    // Nodes whose "path" lies: the file still comes from the node's place and name.
    for (auto tree : { factoryTree, userTree })
        for (auto node : tree)
            node.setProperty ("path", "/nowhere/else.preset", nullptr);

    // Adds a node for which no file was written. Its expected file can only come from its parent
    // and name, and appending it to the live tree gives it valid ancestors.
    auto renamed = [] (juce::ValueTree parent, const juce::String& name)
    {
        juce::ValueTree node ("preset");
        node.setProperty ("name", name, nullptr);
        node.setProperty ("path", "/nowhere/else.preset", nullptr);
        parent.appendChild (node, nullptr);
        return node;
    };

    struct Case
    {
        const char* label;
        juce::ValueTree node;
        juce::File expected;
    };

    // For example, "Crunch 1.5" maps to "Crunch 1.5.preset": ".preset" is appended rather than
    // replacing whatever follows the last dot. A folder node such as Crunch maps to Crunch.preset
    // beside the folder.
    const Case cases[] =
    {
        { "factory preset in a sub-folder", childNamed (childNamed (factoryTree, "Crunch"), "Lead.preset"),
          factory().getChildFile ("Crunch/Lead.preset") },
        { "artist preset two folders deep",
          childNamed (childNamed (childNamed (presets.getKindTree (PresetManager::artistsKind), "Someone"), "Deep"), "Tone.preset"),
          artists().getChildFile ("Someone/Deep/Tone.preset") },
        { "user preset in a sub-folder", childNamed (childNamed (userTree, "Live"), "Lead.preset"),
          user().getChildFile ("Live/Lead.preset") },
        { "a folder node names the preset beside the folder", childNamed (factoryTree, "Crunch"),
          factory().getChildFile ("Crunch.preset") },
        { "a name of another extension is kept whole", renamed (userTree, "Solo.txt"),
          user().getChildFile ("Solo.txt.preset") },
        { "a dotted name is kept whole", renamed (userTree, "My.Tone"), user().getChildFile ("My.Tone.preset") },
        { "a name with a number is kept whole", renamed (userTree, "Crunch 1.5"), user().getChildFile ("Crunch 1.5.preset") },
        { "a name without extension gets it", renamed (factoryTree, "Plain"), factory().getChildFile ("Plain.preset") },
        { "an invalid node names a file beside the user folder", juce::ValueTree(),
          user().getParentDirectory().getChildFile ("User.preset") },
        { "a detached node counts as a user entry", juce::ValueTree ("preset"),
          user().getParentDirectory().getChildFile ("User.preset") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Only the invalid-node case may carry an invalid node. This keeps a childNamed miss from
        // silently landing in the User.preset fallback and passing for the wrong reason.
        ASSERT_TRUE (c.node.isValid() || juce::String (c.label).contains ("invalid"));
        EXPECT_EQ (presets.getPresetFile (c.node).getFullPathName(), c.expected.getFullPathName());
    }
}

TEST_F (PresetFileTest, TheDefaultPresetIsFoundOnlyDirectlyInTheFactoryFolderUnderItsExactName)
{
    struct Case
    {
        const char* file;
        bool found;
    };

    const Case cases[] =
    {
        { "Vantreli.preset", true },
        { "vantreli.preset", false },
        { "Sub/Vantreli.preset", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // Wiped on each round so that a file from an earlier case cannot be found.
        factory().deleteRecursively();
        writePreset (factory().getChildFile (c.file));

        auto& presets = startProcessor();
        // Found only for the exact name directly in the factory folder: the lower-case name and
        // the sub-folder copy both give an invalid result.
        EXPECT_EQ (presets.findDefaultPreset().isValid(), c.found);
    }
}

TEST_F (PresetFileTest, KindTreesNeedTheirKindNodeAndItsFolderTree)
{
    auto& presets = startProcessor();

    EXPECT_TRUE (presets.getKindTree (PresetManager::factoryKind).isValid());

    // The Factory node itself stays, yet without its folder tree getKindTree is already invalid.
    presets.presetIndex.getChildWithName ("Factory").removeAllChildren (nullptr);
    EXPECT_FALSE (presets.getKindTree (PresetManager::factoryKind).isValid());

    presets.presetIndex.removeChild (presets.presetIndex.getChildWithName ("Artists"), nullptr);
    EXPECT_FALSE (presets.getKindTree (PresetManager::artistsKind).isValid());
    // With Artists removed and Factory emptied, the user kind is still found, so each kind is
    // looked up on its own.
    EXPECT_TRUE (presets.getKindTree (PresetManager::userKind).isValid());
}
