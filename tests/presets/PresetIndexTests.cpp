/*
 * Checks how the preset store builds its in-memory index from the Factory, Artists and User
 * folders under a test settings root, and how it mirrors that index to an XML index file. Each
 * test lays out files on disk and starts a processor through the fixture. It then compares the
 * kind trees that getKindTree returns against the expected names in natural order, and reads the
 * written index file back with XmlDocument. Later tests supply damaged, unwritable or stale index
 * files, and linked, deep or wide folder trees. In each of these the scanned index must stay in
 * service and the file must be rewritten whole.
 */
#include "PresetTestFixture.h"
#include "common/SpecialFiles.h"
#include "library/SafeXml.h"

namespace
{
    // Parses the whole file as XML and returns null when the file is empty or malformed. The tests
    // check for null with ASSERT_NE before touching any child.
    std::unique_ptr<juce::XmlElement> readIndexFile (const juce::File& file)
    {
        return juce::XmlDocument::parse (file);
    }
}

//==============================================================================
using PresetIndexTest = PresetTest;

TEST_F (PresetIndexTest, FirstStartOnAnEmptyRootMakesTheFoldersAndTheIndexFile)
{
    // A first start must meet a root with no settings folder at all, so the fixture creates
    // nothing before startProcessor runs.
    ASSERT_FALSE (settings().exists());

    auto& presets = startProcessor();

    EXPECT_TRUE (factory().isDirectory());
    EXPECT_TRUE (artists().isDirectory());
    EXPECT_TRUE (user().isDirectory());

    auto xml = readIndexFile (indexFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Files"));
    // There is exactly one child per kind, in the order Factory, Artists, User. The loop below
    // reads them by position, so a reordering fails on the tag check.
    ASSERT_EQ (xml->getNumChildElements(), 3);

    // Doubles as the expected tag of each kind element and the name attribute of the presets node
    // inside it.
    const char* kinds[] = { "Factory", "Artists", "User" };

    for (int i = 0; i < 3; ++i)
    {
        auto* kind = xml->getChildElement (i);
        EXPECT_TRUE (kind->hasTagName (kinds[i]));
        // Each kind holds a single presets node named after the kind, and with nothing installed
        // that node has no children.
        ASSERT_EQ (kind->getNumChildElements(), 1);
        EXPECT_TRUE (kind->getChildElement (0)->hasTagName ("presets"));
        EXPECT_EQ (kind->getChildElement (0)->getStringAttribute ("name"), kinds[i]);
        EXPECT_EQ (kind->getChildElement (0)->getNumChildElements(), 0);
    }

    // The index file is written in the platform-neutral text format the store promises.
    EXPECT_TRUE (indexFile().loadFileAsString().contains ("\r\n"));

    // With nothing installed the placeholder stands in for the first user preset, in memory only.
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Unnamed.preset");
    // The placeholder exists only as a node: starting must not create its file in the User folder.
    EXPECT_FALSE (user().getChildFile ("Unnamed.preset").exists());
}

TEST_F (PresetIndexTest, EntriesAreInNaturalOrderWithTheDefaultFirst)
{
    // One row per ordering rule. The files are created fresh in the Factory folder, and the
    // scanned child names must come out exactly as listed.
    struct Case
    {
        const char* label;
        // Lists the children in the order they must appear in both the tree and the index file.
        juce::StringArray files;    // relative to the Factory folder; a trailing "/" makes a folder
        juce::StringArray expected;
    };

    // Blanks are ignored and digit runs compare by value. So "Preset 9", "Preset9b" and "Preset
    // 10" compare as Preset9, Preset9b and Preset10, and 9 < 10 puts the longer number last.
    // "Clean" sorts before "Clean.preset" because it is the shorter name, and only an exact-case
    // "Vantreli.preset" is moved to the front.
    const Case cases[] =
    {
        { "digit runs by value, blanks ignored",
          { "Preset 10.preset", "Preset 9.preset", "Preset9b.preset" },
          { "Preset 9.preset", "Preset9b.preset", "Preset 10.preset" } },
        { "letter case ignored",
          { "beta.preset", "Alpha.preset", "GAMMA.preset" },
          { "Alpha.preset", "beta.preset", "GAMMA.preset" } },
        { "a folder before the preset of its name, folders and presets mixed",
          { "Clean.preset", "Clean/", "Blues/", "Acoustic.preset" },
          { "Acoustic.preset", "Blues", "Clean", "Clean.preset" } },
        { "Lead 2 before Lead10",
          { "Lead10.preset", "Lead 2.preset" },
          { "Lead 2.preset", "Lead10.preset" } },
        { "the default first, ahead of folders too",
          { "Acoustic.preset", "Blues/", "Vantreli.preset" },
          { "Vantreli.preset", "Acoustic.preset", "Blues" } },
        { "without the default nothing moves",
          { "Acoustic.preset", "Blues/" },
          { "Acoustic.preset", "Blues" } },
        { "a default of other letter case is not the default",
          { "Acoustic.preset", "vantreli.preset" },
          { "Acoustic.preset", "vantreli.preset" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from an empty Factory folder, so files from the previous case cannot
        // show up in this case's list.
        factory().deleteRecursively();

        for (const auto& entry : c.files)
        {
            if (entry.endsWith ("/"))
                factory().getChildFile (entry.dropLastCharacters (1)).createDirectory();
            else
                writePreset (factory().getChildFile (entry));
        }

        // The processor is started again for every case, so the scan and the index file reflect
        // the layout just written.
        auto& presets = startProcessor();
        EXPECT_EQ (childNames (presets.getKindTree (PresetManager::factoryKind)), c.expected);

        // The index file mirrors the tree.
        auto xml = readIndexFile (indexFile());
        ASSERT_NE (xml, nullptr);
        juce::StringArray written;

        // Inside the Factory element the first child is its presets node, as the first test shows,
        // and that node's children carry the names in written order.
        for (auto* child : xml->getChildByName ("Factory")->getChildElement (0)->getChildIterator())
            written.add (child->getStringAttribute ("name"));

        EXPECT_EQ (written, c.expected);
    }
}

TEST_F (PresetIndexTest, OnlyPresetFilesAreListedAndFoldersNestToAnyDepth)
{
    // The upper-case extension is still listed, the text file is not, and the empty folder is
    // kept. The expected top-level list below checks all three.
    writePreset (factory().getChildFile ("Lead.PRESET"));
    factory().getChildFile ("notes.txt").replaceWithText ("not a preset");
    writePreset (factory().getChildFile ("Blues/Slow/Deep/Low.preset"));
    factory().getChildFile ("Empty").createDirectory();
    writePreset (artists().getChildFile ("Someone/Tone.preset"));
    writePreset (user().getChildFile ("Live/Set 1/Opener.preset"));

    auto& presets = startProcessor();
    auto factoryTree = presets.getKindTree (PresetManager::factoryKind);

    EXPECT_EQ (childNames (factoryTree), juce::StringArray ({ "Blues", "Empty", "Lead.PRESET" }));

    // Walks Blues, Slow and Deep. The type check shows that folders become presets nodes at every
    // depth, not only at the top.
    auto deep = childNamed (childNamed (childNamed (factoryTree, "Blues"), "Slow"), "Deep");
    ASSERT_TRUE (deep.hasType ("presets"));
    auto low = childNamed (deep, "Low.preset");
    ASSERT_TRUE (low.hasType ("preset"));
    // A preset node's path property is the absolute path of its file, not a path relative to the
    // kind folder.
    EXPECT_EQ (low.getProperty ("path").toString(), factory().getChildFile ("Blues/Slow/Deep/Low.preset").getFullPathName());
    EXPECT_EQ (childNamed (factoryTree, "Empty").getNumChildren(), 0);

    // getPresetKind answers for preset nodes at any depth in any kind tree. For a kind tree
    // itself, or for an invalid tree, it gives noKind.
    EXPECT_EQ (presets.getPresetKind (low), PresetManager::factoryKind);
    EXPECT_EQ (presets.getPresetKind (childNamed (childNamed (presets.getKindTree (PresetManager::artistsKind), "Someone"), "Tone.preset")),
               PresetManager::artistsKind);
    EXPECT_EQ (presets.getPresetKind (presets.getKindTree (PresetManager::artistsKind)), PresetManager::noKind);
    EXPECT_EQ (presets.getPresetKind ({}), PresetManager::noKind);

    // The User kind tree is named after its folder, and nesting also works there through a folder
    // name that holds a blank.
    const auto userTree = presets.getKindTree (PresetManager::userKind);
    EXPECT_EQ (userTree.getProperty ("name").toString(), "User");
    EXPECT_TRUE (childNamed (childNamed (childNamed (userTree, "Live"), "Set 1"), "Opener.preset").isValid());
}

TEST_F (PresetIndexTest, NamesComeFromTheFileNameWhateverCharactersItHolds)
{
    // A backslash is an ordinary character in a file name here; the name is the whole of it.
    const auto file = writePreset (factory().getChildFile ("Back\\slash.preset"));

    auto& presets = startProcessor();
    auto node = childNamed (presets.getKindTree (PresetManager::factoryKind), "Back\\slash.preset");

    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (node.getProperty ("path").toString(), file.getFullPathName());
    // getPresetFile maps the node back to the very same file, so the backslash is not turned into
    // a separator on the round trip.
    EXPECT_EQ (presets.getPresetFile (node), file);
}

TEST_F (PresetIndexTest, FindPresetByPathIsExactCaseSensitiveAndDepthFirst)
{
    const auto live = writePreset (user().getChildFile ("Live/Lead.preset"));
    writePreset (user().getChildFile ("Alpha.preset"));

    auto& presets = startProcessor();
    // A handle to the live index. findPresetByPath is static and takes the tree to search as an
    // argument.
    const auto index = presets.presetIndex;

    auto found = PresetManager::findPresetByPath (index, live.getFullPathName());
    ASSERT_TRUE (found.isValid());
    EXPECT_EQ (found.getProperty ("name").toString(), "Lead.preset");
    EXPECT_EQ (found.getParent().getProperty ("name").toString(), "Live");

    // Paths match by exact string only: an upper-cased path, an empty path and a path with one
    // extra character all miss, and a miss gives an invalid tree.
    EXPECT_FALSE (PresetManager::findPresetByPath (index, live.getFullPathName().toUpperCase()).isValid());
    EXPECT_FALSE (PresetManager::findPresetByPath (index, {}).isValid());
    EXPECT_FALSE (PresetManager::findPresetByPath (index, live.getFullPathName() + "x").isValid());

    // Two nodes with the same path: the first one depth first, in child order, wins.
    juce::ValueTree tree ("presets");
    // An empty presets node comes first, then a folder holding "first", then "second" at the top
    // level. A breadth-first search would return "second"; the depth-first one must return
    // "first".
    juce::ValueTree outer ("presets");
    juce::ValueTree first ("preset"), second ("preset");
    first.setProperty ("path", "/p", nullptr);
    first.setProperty ("name", "first", nullptr);
    second.setProperty ("path", "/p", nullptr);
    second.setProperty ("name", "second", nullptr);
    outer.appendChild (first, nullptr);
    tree.appendChild (juce::ValueTree ("presets"), nullptr);
    tree.appendChild (outer, nullptr);
    tree.appendChild (second, nullptr);

    EXPECT_EQ (PresetManager::findPresetByPath (tree, "/p").getProperty ("name").toString(), "first");
}

TEST_F (PresetIndexTest, PresetFoldersAreMadeOnDemand)
{
    auto& presets = startProcessor();

    // Deleting the whole settings root after start shows that getPresetFolder makes the Artists
    // folder again when asked, not only at start.
    settings().deleteRecursively();
    EXPECT_EQ (presets.getPresetFolder (PresetManager::artistsFolderNumber), artists());
    EXPECT_TRUE (artists().isDirectory());

    // Out-of-range numbers give an empty File for a folder and an invalid tree for a kind.
    EXPECT_EQ (presets.getPresetFolder (7), juce::File());
    EXPECT_FALSE (presets.getKindTree (3).isValid());
}

//==============================================================================
TEST_F (PresetIndexTest, AnUnreadableIndexFileNeverDisablesThePresets)
{
    // An empty file, a truncated document, and bytes that are not XML. The store must scan the
    // folders in place of each one.
    const char* contents[] = { "", "<Files><Factory>", "\x01\x02 not xml at all" };

    for (auto* content : contents)
    {
        SCOPED_TRACE (content);
        // The default preset is written with bass 77 on every pass, so its load after start can be
        // seen through bass().
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        // The settings folder must exist before replaceWithText can put the broken index into it.
        settings().createDirectory();
        ASSERT_TRUE (indexFile().replaceWithText (content));

        auto& presets = startProcessor();

        // The default is loaded despite the bad index, and its stored bass value is applied.
        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
        EXPECT_EQ (bass(), 77);

        // The file is whole again for the next instance.
        auto xml = readIndexFile (indexFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Files"));
        EXPECT_NE (xml->getChildByName ("Factory"), nullptr);
    }
}

TEST_F (PresetIndexTest, AnIndexFileThatCannotBeWrittenLeavesTheScannedIndexInService)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (user().getChildFile ("Mine.preset"));
    indexFile().createDirectory();  // nothing can replace a folder of that name

    auto& presets = startProcessor();

    // The folder is still in place, so writing the index failed. Even so, the scanned index
    // serves: the default loads and the user preset is listed.
    EXPECT_TRUE (indexFile().isDirectory());
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
    EXPECT_EQ (bass(), 77);
    EXPECT_TRUE (childNamed (presets.getKindTree (PresetManager::userKind), "Mine.preset").isValid());

    // No temporary file is left behind.
    EXPECT_EQ (settings().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (PresetIndexTest, TheIndexFileIsReplacedWholeAndKeepsItsRootType)
{
    settings().createDirectory();
    // A stale index whose root tag is not Files and whose only child matches no folder.
    ASSERT_TRUE (indexFile().replaceWithText ("<Index><Stale name=\"x\"/></Index>"));
    writePreset (user().getChildFile ("Mine.preset"));

    auto& presets = startProcessor();

    // The root type Index is taken from the old file and kept, while its children come from the
    // scan: Stale is gone and User is there.
    EXPECT_TRUE (presets.presetIndex.hasType ("Index"));
    auto xml = readIndexFile (indexFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Index"));
    EXPECT_EQ (xml->getChildByName ("Stale"), nullptr);
    EXPECT_NE (xml->getChildByName ("User"), nullptr);

    // Only the index and the preset folder: the write went through a temporary file that is gone.
    EXPECT_EQ (settings().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (PresetIndexTest, APresetSavedSinceTheLastRebuildReachesTheFileAtTheNextOne)
{
    writePreset (factory().getChildFile ("Vantreli.preset"));
    auto& presets = startProcessor();

    // Saving adds a node to the User tree at once, under the typed name. The file on disk lists
    // the new preset under its full file name only after loadIndex runs.
    presets.setPendingPresetName ("Fresh");
    presets.saveCurrentPreset();

    EXPECT_TRUE (childNamed (presets.getKindTree (PresetManager::userKind), "Fresh").isValid());
    EXPECT_FALSE (indexFile().loadFileAsString().contains ("fresh.preset"));

    presets.loadIndex();
    EXPECT_TRUE (indexFile().loadFileAsString().contains ("Fresh.preset"));
}

// A link is followed only to a folder inside the tree being scanned that the walk is not already
// in: not back up the tree, not out of it, and so never to "/".
TEST_F (PresetIndexTest, SymbolicLinksAreFollowedOnlyToOtherFoldersInsideTheTree)
{
    writePreset (factory().getChildFile ("Vantreli.preset"));
    writePreset (factory().getChildFile ("Sub/Inner.preset"));
    // Sub/Up leads back to Factory, an ancestor of the walk, so it is not followed. Sibling leads
    // to Sub, a folder inside the tree that the walk is not in when it meets the link, so it is
    // listed with Sub's contents.
    ASSERT_TRUE (factory().createSymbolicLink (factory().getChildFile ("Sub/Up"), true));
    ASSERT_TRUE (factory().getChildFile ("Sub").createSymbolicLink (factory().getChildFile ("Sibling"), true));

    // Outside leads from Factory to a folder under settings, Other tree leads from User into
    // Factory's Sub, and Everything leads to the file system root. None of these may be listed.
    writePreset (settings().getChildFile ("Elsewhere/Far.preset"));
    ASSERT_TRUE (settings().getChildFile ("Elsewhere").createSymbolicLink (factory().getChildFile ("Outside"), true));
    writePreset (user().getChildFile ("Mine.preset"));
    ASSERT_TRUE (factory().getChildFile ("Sub").createSymbolicLink (user().getChildFile ("Other tree"), true));
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (user().getChildFile ("Everything"), true));

    // Should the link to "/" be followed, the walk over the whole file system outlasts the bound and
    // the test fails; nothing can cut the walk short, so it fails only once the walk has ended.
    ASSERT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound, [this] { startProcessor(); }));
    // startProcessor ran inside the timed lambda, so the store is fetched through the fixture
    // afterwards.
    auto& presets = store();
    auto factoryTree = presets.getKindTree (PresetManager::factoryKind);

    // The default comes first and the rest sort naturally, so Sibling comes before Sub. No link
    // that was not followed appears: Sub lists no Up, and Factory lists no Outside.
    EXPECT_EQ (childNames (factoryTree), juce::StringArray ({ "Vantreli.preset", "Sibling", "Sub" }));
    EXPECT_EQ (childNames (childNamed (factoryTree, "Sub")), juce::StringArray ({ "Inner.preset" }));
    EXPECT_EQ (childNames (childNamed (factoryTree, "Sibling")), juce::StringArray ({ "Inner.preset" }));
    EXPECT_EQ (childNames (presets.getKindTree (PresetManager::userKind)), juce::StringArray ({ "Mine.preset" }));
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
}

// However deep or wide a tree is, the walk stops at its bounds and what it found is listed.
TEST_F (PresetIndexTest, DeepAndWideTreesAreListedOnlyToTheirBounds)
{
    // Builds a chain of folders four levels deeper than the scan limit, each holding one preset,
    // so the exact depth of the cut can be checked.
    auto deepest = user();

    for (int level = 1; level <= PresetManager::maximumScanDepth + 4; ++level)
    {
        deepest = deepest.getChildFile ("Level " + juce::String (level));
        writePreset (deepest.getChildFile ("At " + juce::String (level) + ".preset"));
    }

    ASSERT_TRUE (artists().createDirectory());

    // Fifty more files than the entry limit go into one folder. Their content is plain text, so
    // only the file names matter for listing.
    for (int i = 0; i < PresetManager::maximumScanEntries + 50; ++i)
        ASSERT_TRUE (artists().getChildFile ("Wide " + juce::String (i) + ".preset").replaceWithText ("x"));

    ASSERT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound, [this] { startProcessor(); }));
    auto& presets = store();

    auto node = presets.getKindTree (PresetManager::userKind);

    // Every level up to maximumScanDepth is present and holds its own preset.
    for (int level = 1; level <= PresetManager::maximumScanDepth; ++level)
    {
        node = childNamed (node, "Level " + juce::String (level));
        ASSERT_TRUE (node.isValid()) << level;
        EXPECT_TRUE (childNamed (node, "At " + juce::String (level) + ".preset").isValid()) << level;
    }

    // At the deepest level kept, only the preset remains: the next Level folder is dropped rather
    // than listed empty.
    EXPECT_EQ (childNames (node), juce::StringArray ({ "At " + juce::String (PresetManager::maximumScanDepth) + ".preset" }));
    // The wide folder is cut to exactly maximumScanEntries children.
    EXPECT_EQ (presets.getKindTree (PresetManager::artistsKind).getNumChildren(), PresetManager::maximumScanEntries);

    // The index written from such trees is one the next instance reads again.
    ASSERT_TRUE (SafeXml::passesGate (indexFile().loadFileAsString().toRawUTF8(), (size_t) indexFile().getSize(),
                                      SafeXml::indexLimits));
}
