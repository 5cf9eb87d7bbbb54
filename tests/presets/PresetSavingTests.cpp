/*
 * Checks saving and deleting presets through the store. It covers where a save lands, how the
 * index and the current node follow it, which names are refused, and that a failed save leaves
 * files, index, current and pending presets and compare memories as they were. Tests set a pending
 * name with setPendingPresetName, then call saveCurrentPreset, whose target getSaveTargetFile
 * predicts. Deleting rescans the folders and writes the index again. The failure tests swap the
 * store's stream opener or file-access hooks, or apply a real file-size limit, a full file system
 * or file modes.
 */
#include "PresetTestFixture.h"
#include "common/FullDisk.h"

#include <cerrno>
#include <map>
#include <string>
#include <system_error>
#include <sys/stat.h>

namespace
{
    // Returns an empty block when the file cannot be read, so a missing file compares equal only
    // to an empty state.
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
}

//==============================================================================
using PresetSavingTest = PresetTest;

TEST_F (PresetSavingTest, SavedPresetsLandWhereTheCurrentPresetDecides)
{
    struct Case
    {
        const char* label;
        // In F: notation, "F:Presets/Factory/x.preset" means the file x.preset in the Factory
        // folder under settings.
        const char* current;        // relative to the settings folder ("F:") or the user folder ("U:")
        const char* name;
        const char* expectedFile;   // the same notation
        const char* expectedParent; // name of the folder node that holds the new current node
        // True when the save rewrites an existing file found under another letter case, so no node
        // is added and the index compares equivalent.
        bool indexUnchanged;
    };

    // From Live/Lead.preset a new name lands beside it in Live, and from a factory or artist
    // preset it lands at the User top level. A name matching an existing file in another letter
    // case, such as SOFT for soft.preset, rewrites that file, even in Factory.
    const Case cases[] =
    {
        { "into the current user folder", "U:Live/Lead.preset", "Crunch", "U:Live/Crunch.preset", "Live", false },
        { "from a factory preset to the user top level", "F:Presets/Factory/Vantreli.preset", "Crunch", "U:Crunch.preset", "User", false },
        { "from an artist preset to the user top level", "F:Presets/Artists/Someone/Tone.preset", "Crunch", "U:Crunch.preset", "User", false },
        { "a dotted name is kept whole", "U:Live/Lead.preset", "My.Tone", "U:Live/My.Tone.preset", "Live", false },
        { "a lower-case factory file is rewritten in place", "F:Presets/Factory/soft.preset", "SOFT", "F:Presets/Factory/soft.preset", "Factory", true },
        { "a lower-case user file is rewritten in place", "U:Live/quiet.preset", "Quiet", "U:Live/quiet.preset", "Live", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        startAfresh();

        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        writePreset (factory().getChildFile ("soft.preset"), 10);
        writePreset (artists().getChildFile ("Someone/Tone.preset"), 15);
        writePreset (user().getChildFile ("Live/Lead.preset"), 60);
        writePreset (user().getChildFile ("Live/Zulu.preset"), 61);
        writePreset (user().getChildFile ("Live/quiet.preset"), 62);

        auto& presets = startProcessor();
        // resolve turns the F:/U: notation into a file. makeCurrent runs under
        // ASSERT_NO_FATAL_FAILURE so that a failed selection stops this case.
        const auto currentFile = resolve (c.current);
        ASSERT_NO_FATAL_FAILURE (makeCurrent (currentFile));

        const auto indexBefore = presets.presetIndex.createCopy();
        // Treble is moved so the state to save differs from every preset written above, which
        // gives the byte comparison meaning.
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);

        presets.setPendingPresetName (c.name);
        presets.saveCurrentPreset();

        const auto expectedFile = resolve (c.expectedFile);
        ASSERT_TRUE (expectedFile.existsAsFile());

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // The file holds exactly the processor's state block, and compare memory A, the active
        // slot here, is refilled with the same bytes.
        EXPECT_EQ (fileBytes (expectedFile), state);
        EXPECT_EQ (presets.compareStateA, state);

        EXPECT_EQ (presets.getPresetFile (presets.currentPreset), expectedFile);
        EXPECT_EQ (presets.currentPreset.getParent().getProperty ("name").toString(), c.expectedParent);
        EXPECT_EQ (presets.presetIndex.isEquivalentTo (indexBefore), c.indexUnchanged);

        // The saved state still names the file loaded last.
        EXPECT_EQ (statePath(), currentFile.getFullPathName());

        // A new name adds a node, clears the pending preset, and becomes current under the typed
        // name without the extension.
        if (! c.indexUnchanged)
        {
            EXPECT_FALSE (presets.pendingPreset.isValid());
            EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), c.name);

            // The new node takes its sorted place.
            auto parent = presets.currentPreset.getParent();
            // comparePresetNames of each neighbouring pair is at most zero, so the inserted node
            // sits in natural order among its siblings.
            for (int i = 1; i < parent.getNumChildren(); ++i)
                EXPECT_LE (PresetManager::comparePresetNames (parent.getChild (i - 1), parent.getChild (i)), 0);
        }
    }
}

TEST_F (PresetSavingTest, SavingFromThePlaceholderReplacesIt)
{
    // With no presets on disk, the current node is the in-memory placeholder.
    auto& presets = startProcessor();
    ASSERT_EQ (presets.currentPreset.getProperty ("name").toString(), "Unnamed.preset");

    presets.setPendingPresetName ("First");
    presets.saveCurrentPreset();

    // The placeholder's file never appears: the saved preset takes its node's place, and First is
    // the only User child.
    EXPECT_TRUE (user().getChildFile ("First.preset").existsAsFile());
    EXPECT_FALSE (user().getChildFile ("Unnamed.preset").exists());
    EXPECT_EQ (childNames (presets.getKindTree (PresetManager::userKind)), juce::StringArray ({ "First" }));
}

TEST_F (PresetSavingTest, SavingRefillsOnlyTheActiveCompareMemory)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();

    // Slot 1 makes B the active compare memory, so only B may take the saved state while A keeps
    // its bytes.
    const auto memoryA = presets.compareStateA;
    presets.compareSlot = 1;

    presets.setPendingPresetName ("Bee");
    presets.saveCurrentPreset();

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    EXPECT_EQ (presets.compareStateB, state);
    EXPECT_EQ (presets.compareStateA, memoryA);
}

TEST_F (PresetSavingTest, NamesCannotLeaveThePresetFolder)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();

    // Separators and parent references in the name must not move the file: it lands directly in
    // the User folder.
    presets.setPendingPresetName ("../../Escape");
    presets.saveCurrentPreset();

    EXPECT_FALSE (user().getParentDirectory().getParentDirectory().getChildFile ("Escape.preset").exists());
    EXPECT_EQ (presets.getPresetFile (presets.currentPreset).getParentDirectory(), user());
    EXPECT_TRUE (presets.getPresetFile (presets.currentPreset).existsAsFile());
}

TEST_F (PresetSavingTest, ARestoredStateTreeLeftAsPendingNeverJoinsTheIndex)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();
    const auto indexBefore = presets.presetIndex.createCopy();

    // The processor's own state tree is offered as pending. Saving must not attach it to the
    // index, which the check that it still has no parent shows.
    presets.pendingPreset = processor->getValueTreeState().state;
    presets.saveCurrentPreset();

    EXPECT_TRUE (presets.presetIndex.isEquivalentTo (indexBefore));
    EXPECT_FALSE (processor->getValueTreeState().state.getParent().isValid());
}

//==============================================================================
TEST_F (PresetSavingTest, DeletingAUserPresetRemovesItAndStartsOver)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto doomed = writePreset (user().getChildFile ("Live/Doomed.preset"), 5);
    writePreset (user().getChildFile ("Live/Kept.preset"), 6);

    auto& presets = startProcessor();
    makeCurrent (doomed);
    ASSERT_EQ (bass(), 5);

    // Deleting the current user preset removes the file and rewrites the index without it. It then
    // falls back to the default preset and applies its bass value.
    presets.deleteCurrentPreset();

    EXPECT_FALSE (doomed.exists());
    EXPECT_FALSE (indexFile().loadFileAsString().contains ("Doomed"));
    EXPECT_TRUE (indexFile().loadFileAsString().contains ("Kept"));
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
    EXPECT_EQ (bass(), 77);
}

TEST_F (PresetSavingTest, DeletingTheLastPresetLeavesThePlaceholder)
{
    const auto only = writePreset (user().getChildFile ("Only.preset"), 5);
    auto& presets = startProcessor();
    ASSERT_EQ (presets.currentPreset.getProperty ("name").toString(), "Only.preset");

    presets.deleteCurrentPreset();

    EXPECT_FALSE (only.exists());
    // With no other preset left, the placeholder becomes current again.
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Unnamed.preset");
}

TEST_F (PresetSavingTest, OnlyUserPresetsAreDeleted)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (artists().getChildFile ("Someone/Tone.preset"), 15);
    writePreset (user().getChildFile ("Live/Lead.preset"), 60);
    const auto beside = writePreset (user().getChildFile ("Live.preset"), 61);

    auto& presets = startProcessor();

    const auto userTree = presets.getKindTree (PresetManager::userKind);
    // A factory preset, an artist preset, a folder node, a kind tree and an invalid tree. Deleting
    // with any of these current must touch no file, keep the index and leave the current node as
    // it was.
    const juce::ValueTree currents[] =
    {
        presets.getKindTree (PresetManager::factoryKind).getChild (0),
        childNamed (childNamed (presets.getKindTree (PresetManager::artistsKind), "Someone"), "Tone.preset"),
        childNamed (userTree, "Live"),   // a folder node: its name would match the file beside it
        userTree,
        juce::ValueTree(),
    };

    for (const auto& current : currents)
    {
        SCOPED_TRACE (current.getProperty ("name").toString());
        const auto indexBefore = presets.presetIndex.createCopy();
        // Sums the files under both roots, so any deleted file or leftover temporary file changes
        // the count.
        const auto filesBefore = settings().findChildFiles (juce::File::findFiles, true).size()
                               + user().findChildFiles (juce::File::findFiles, true).size();

        presets.currentPreset = current;
        presets.deleteCurrentPreset();

        // Live.preset beside the Live folder survives, so a folder node is never taken for the
        // file of the same name.
        EXPECT_TRUE (beside.existsAsFile());
        EXPECT_EQ (settings().findChildFiles (juce::File::findFiles, true).size()
                     + user().findChildFiles (juce::File::findFiles, true).size(), filesBefore);
        EXPECT_TRUE (presets.presetIndex.isEquivalentTo (indexBefore));
        EXPECT_EQ (presets.currentPreset, current);
    }
}

//==============================================================================
TEST_F (PresetSavingTest, NamesEmptyOnceCleanedAreRefused)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();

    // Each of these names is empty once cleaned. A valid name is set first, so a refusal must also
    // clear that earlier pending name.
    for (const char* name : { "", "...", ".", "/", "\\:" })
    {
        SCOPED_TRACE (name);
        presets.setPendingPresetName ("Valid");
        EXPECT_FALSE (presets.setPendingPresetName (name));
        EXPECT_FALSE (presets.pendingPreset.isValid());
        // With no pending name, the save target is the current preset's own file.
        EXPECT_EQ (presets.getSaveTargetFile(), presets.getPresetFile (presets.currentPreset));
    }

    // A name that only starts with dots is accepted, and it does not become a file beside the User
    // folder.
    EXPECT_TRUE (presets.setPendingPresetName ("..Dots"));
    EXPECT_FALSE (user().getSiblingFile ("User.preset").exists());
}

TEST_F (PresetSavingTest, TheSaveTargetIsTheFileSavingWrites)
{
    struct Case { const char* current; const char* name; };

    const Case cases[] =
    {
        { "U:Live/Lead.preset", "Crunch" },
        { "U:Live/Lead.preset", "My.Tone" },
        { "F:Presets/Factory/Vantreli.preset", "Crunch" },
        { "F:Presets/Factory/soft.preset", "SOFT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " " + c.name);
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        writePreset (factory().getChildFile ("soft.preset"), 10);
        writePreset (user().getChildFile ("Live/Lead.preset"), 60);

        auto& presets = startProcessor();
        makeCurrent (resolve (c.current));

        // The index is compared before and after getSaveTargetFile, so the call must change
        // nothing, and the later save must write exactly the file it named.
        ASSERT_TRUE (presets.setPendingPresetName (c.name));
        const auto indexBefore = presets.presetIndex.createCopy();
        const auto target = presets.getSaveTargetFile();
        EXPECT_TRUE (presets.presetIndex.isEquivalentTo (indexBefore));

        presets.saveCurrentPreset();
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset), target);
        EXPECT_TRUE (target.existsAsFile());
    }
}

// A name with a dot of its own is the file's whole name: "Crunch 1.6" saved after "Crunch 1.5" is
// a second preset, and never the first one's file under a name cut at its last dot.
TEST_F (PresetSavingTest, NamesThatDifferAfterADotAreTwoPresets)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();
    auto& bassParameter = *processor->getValueTreeState().getParameter ("bass");

    // Sets bass, captures the state, and saves under the name. It checks that the target is the
    // whole name plus .preset in the User folder, so "Crunch 1.5" is never cut at its dot.
    const auto saveUnder = [&] (const juce::String& name, float bassValue)
    {
        bassParameter.setValueNotifyingHost (bassParameter.convertTo0to1 (bassValue));
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        EXPECT_TRUE (presets.setPendingPresetName (name));
        EXPECT_EQ (presets.getSaveTargetFile(), user().getChildFile (name + ".preset"));
        EXPECT_TRUE (presets.saveCurrentPreset());
        return state;
    };

    const auto first = saveUnder ("Crunch 1.5", 20.0f);
    const auto second = saveUnder ("Crunch 1.6", 30.0f);
    // Different bass values make the two states differ, so each file's bytes show which save wrote
    // it.
    ASSERT_NE (first, second);

    EXPECT_EQ (fileBytes (user().getChildFile ("Crunch 1.5.preset")), first);
    EXPECT_EQ (fileBytes (user().getChildFile ("Crunch 1.6.preset")), second);
    EXPECT_FALSE (user().getChildFile ("Crunch 1.preset").exists());

    // Right after saving, the nodes carry the typed names; after refreshIndex the scan lists the
    // full file names, as the two expectations show.
    const auto userNames = [&presets] { return childNames (presets.getKindTree (PresetManager::userKind)).joinIntoString ("|"); };
    EXPECT_EQ (userNames(), "Crunch 1.5|Crunch 1.6");
    EXPECT_EQ (presets.getPresetFile (presets.currentPreset), user().getChildFile ("Crunch 1.6.preset"));

    // The index rebuilt from the folder lists both, each for its own file.
    presets.refreshIndex();
    EXPECT_EQ (userNames(), "Crunch 1.5.preset|Crunch 1.6.preset");
    EXPECT_TRUE (indexFile().loadFileAsString().contains ("Crunch 1.5.preset"));
    EXPECT_TRUE (indexFile().loadFileAsString().contains ("Crunch 1.6.preset"));

    ASSERT_NO_FATAL_FAILURE (makeCurrent (user().getChildFile ("Crunch 1.5.preset")));
    EXPECT_EQ (bass(), 20);
}

// A preset file with dots in its name, already on disk, is listed under its whole name, loads, and
// can be saved over and deleted.
TEST_F (PresetSavingTest, AnExistingDottedPresetFileKeepsWorking)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto dotted = writePreset (user().getChildFile ("My.Tone.preset"), 40);
    writePreset (user().getChildFile ("My.preset"), 41);

    auto& presets = startProcessor();
    // Letter case is ignored, so "My.p" sorts before "My.T" and My.preset comes first.
    EXPECT_EQ (childNames (presets.getKindTree (PresetManager::userKind)).joinIntoString ("|"), "My.preset|My.Tone.preset");

    ASSERT_NO_FATAL_FAILURE (makeCurrent (dotted));
    EXPECT_EQ (bass(), 40);
    EXPECT_EQ (presets.getPresetFile (presets.currentPreset), dotted);

    // Saved over under its own name, as a save without a new name and as one that names it again.
    for (const char* typed : { "", "My.Tone" })
    {
        SCOPED_TRACE (typed);
        // Each pass uses a different treble, so the second save cannot pass on bytes left by the
        // first.
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (juce::String (typed).isEmpty() ? 0.9f : 0.2f);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        if (juce::String (typed).isNotEmpty())
        {
            ASSERT_TRUE (presets.setPendingPresetName (typed));
        }

        // Whether no name is pending or the dotted name is typed again, the target is the existing
        // dotted file; My.preset keeps its bytes and no third node appears.
        EXPECT_EQ (presets.getSaveTargetFile(), dotted);
        EXPECT_TRUE (presets.saveCurrentPreset());
        EXPECT_EQ (fileBytes (dotted), state);
        EXPECT_EQ (fileBytes (user().getChildFile ("My.preset")), stateBlockWithBass (41));
        EXPECT_EQ (presets.getKindTree (PresetManager::userKind).getNumChildren(), 2);
    }

    // Deleting the dotted preset leaves its shorter-named neighbour on disk and alone in the tree.
    presets.deleteCurrentPreset();
    EXPECT_FALSE (dotted.exists());
    EXPECT_TRUE (user().getChildFile ("My.preset").existsAsFile());
    EXPECT_EQ (childNames (presets.getKindTree (PresetManager::userKind)).joinIntoString ("|"), "My.preset");
}

//==============================================================================
namespace
{
    /** The file of every preset node below a tree, one entry per node (a file listed twice shows twice). */
    void collectPresetFiles (const PresetManager& presets, const juce::ValueTree& tree, juce::StringArray& files)
    {
        // Recurses into every child that is not a preset, so folder nodes at any depth are
        // searched.
        for (const auto& child : tree)
        {
            if (child.hasType ("preset"))
                files.add (presets.getPresetFile (child).getFullPathName());
            else
                collectPresetFiles (presets, child, files);
        }
    }

    // Takes the list by value and sorts it case-sensitively, so two lists with the same entries in
    // any order compare equal once joined.
    juce::StringArray sorted (juce::StringArray list)
    {
        list.sort (false);
        return list;
    }
}

TEST_F (PresetSavingTest, SavingOverAnExistingUserPresetListsItOnce)
{
    struct Case
    {
        const char* label;
        const char* current;   // "F:" the settings folder, "U:" the user folder
        const char* name;
        const char* target;    // the user preset file the save writes
    };

    // Whatever preset is current, a save to a name that already exists as a user file must leave
    // exactly one node for that file. For example, "quiet" saved from a factory preset targets the
    // existing U:quiet.preset.
    const Case cases[] =
    {
        { "a factory preset current", "F:Presets/Factory/Vantreli.preset", "Crunch", "U:Crunch.preset" },
        { "an artist preset current", "F:Presets/Artists/Someone/Tone.preset", "Crunch", "U:Crunch.preset" },
        { "a factory preset current, a lower-case file", "F:Presets/Factory/Vantreli.preset", "quiet", "U:quiet.preset" },
        { "a capitalised user preset under its own name", "U:Crunch.preset", "Crunch", "U:Crunch.preset" },
        { "another user preset of the same folder", "U:Live/Lead.preset", "Zulu", "U:Live/Zulu.preset" },
        { "a capitalised user preset in a sub-folder", "U:Live/Zulu.preset", "Zulu", "U:Live/Zulu.preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        startAfresh();

        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        writePreset (artists().getChildFile ("Someone/Tone.preset"), 15);
        writePreset (user().getChildFile ("Crunch.preset"), 5);
        writePreset (user().getChildFile ("quiet.preset"), 6);
        writePreset (user().getChildFile ("Live/Lead.preset"), 60);
        writePreset (user().getChildFile ("Live/Zulu.preset"), 61);

        auto& presets = startProcessor();
        ASSERT_NO_FATAL_FAILURE (makeCurrent (resolve (c.current)));

        ASSERT_TRUE (presets.setPendingPresetName (c.name));
        presets.saveCurrentPreset();

        const auto target = resolve (c.target);
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset), target);

        // The index lists exactly the files on disk, each once, and the saved one is current.
        juce::StringArray listed;
        collectPresetFiles (presets, presets.getKindTree (PresetManager::userKind), listed);

        juce::StringArray onDisk;
        for (const auto& file : user().findChildFiles (juce::File::findFiles, true, "*.preset"))
            onDisk.add (file.getFullPathName());

        // collectPresetFiles keeps duplicates, so a file listed twice makes the sorted lists
        // differ.
        EXPECT_EQ (sorted (listed).joinIntoString ("\n"), sorted (onDisk).joinIntoString ("\n"));
    }
}

//==============================================================================
namespace
{
    /** Every file below the folders, each with its bytes (a folder with none): what a failed save
        must leave as it was. */
    std::map<juce::String, std::string> filesBelow (std::initializer_list<juce::File> roots)
    {
        // Keyed by full path, so both snapshots iterate in the same order of names.
        std::map<juce::String, std::string> files;

        for (const auto& root : roots)
        {
            for (const auto& file : root.findChildFiles (juce::File::findFilesAndDirectories, true))
            {
                const auto bytes = file.isDirectory() ? juce::MemoryBlock() : fileBytes (file);
                // Folders and empty files both become an empty string, so only the set of paths
                // tells them apart.
                files[file.getFullPathName()] = bytes.isEmpty() ? std::string()
                                                                : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
            }
        }

        return files;
    }

    juce::StringArray namesOf (const std::map<juce::String, std::string>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.first);

        return names;
    }
}

/** A failed save as the store sees it: the file, the index, the current and pending presets and
    the compare memories are all as they were before it. */
class FailedSaveTest : public PresetTest
{
protected:
    // Everything a failed save must leave untouched, taken just before the save.
    struct Before
    {
        std::map<juce::String, std::string> files;
        juce::ValueTree index, current, pending;
        juce::MemoryBlock compareA, compareB;
    };

    Before takeBefore()
    {
        auto& presets = store();
        // The index is deep-copied, because a plain ValueTree copy would share the live tree and
        // follow its changes. The current and pending trees are kept as handles and compared by
        // identity.
        return { filesBelow ({ settings(), user() }), presets.presetIndex.createCopy(), presets.currentPreset,
                 presets.pendingPreset, presets.compareStateA, presets.compareStateB };
    }

    /** For the target file the save meant to write. */
    void expectUnchanged (const Before& before, const juce::File& target)
    {
        auto& presets = store();
        const auto files = filesBelow ({ settings(), user() });
        // The set of paths must match first, which catches new, partial or temporary files. Then
        // the bytes of every file that existed before are compared.
        EXPECT_EQ (namesOf (files).joinIntoString ("\n").toStdString(), namesOf (before.files).joinIntoString ("\n").toStdString());

        for (const auto& [path, bytes] : before.files)
        {
            if (const auto found = files.find (path); found != files.end())
            {
                EXPECT_TRUE (found->second == bytes) << path << ": " << bytes.size() << " bytes before, " << found->second.size() << " after";
            }
        }

        EXPECT_TRUE (presets.presetIndex.isEquivalentTo (before.index));
        EXPECT_EQ (presets.currentPreset, before.current);
        EXPECT_EQ (presets.pendingPreset, before.pending);
        EXPECT_EQ (presets.compareStateA, before.compareA);
        EXPECT_EQ (presets.compareStateB, before.compareB);

        // The index written now lists no preset under a new name.
        if (before.files.count (target.getFullPathName()) == 0)
        {
            // Only when the target did not exist before: the index written now must not mention
            // its file name in any letter case, nor its bare name in quotes.
            presets.saveIndex();
            const auto index = indexFile().loadFileAsString();
            EXPECT_FALSE (index.containsIgnoreCase (target.getFileName()));
            EXPECT_FALSE (index.contains ("\"" + target.getFileNameWithoutExtension() + "\""));
        }
    }
};

// A disk that fills up while the preset is written, however the stream finds out: the preset saved
// over keeps every byte, a new name gets no file (neither empty nor partial, nor a temporary one
// beside it), and the store goes on as if the save had not been asked for. With room enough the
// same save then goes through.
TEST_F (FailedSaveTest, ASaveThatFailsChangesNothing)
{
    using Failure = FullDisk::Stream::Failure;

    struct Case
    {
        const char* label;
        // An empty string means no preset is set up on disk, so the placeholder is current.
        const char* current;   // "F:" the settings folder, "U:" the user folder; "" the placeholder
        const char* name;
        const char* target;    // the file the save writes
    };

    const Case cases[] = {
        { "over the current user preset", "U:Live/Lead.preset", "Lead", "U:Live/Lead.preset" },
        { "a new name beside the current user preset", "U:Live/Lead.preset", "Crunch", "U:Live/Crunch.preset" },
        { "over another user preset", "U:Live/Lead.preset", "Zulu", "U:Live/Zulu.preset" },
        { "a factory preset current, a new user preset", "F:Presets/Factory/Vantreli.preset", "Crunch", "U:Crunch.preset" },
        { "from the placeholder", "", "First", "U:First.preset" },
    };

    struct Way
    {
        const char* label;
        SafeFile::OutputStream::Opener open;
    };

    // Three failing streams from FullDisk, and an opener that yields no stream at all. Each is
    // tried in turn against the same pending save.
    const Way ways[] = {
        { "full at the flush", FullDisk::Stream::opener (0) },
        { "full at the flush after 100 bytes", FullDisk::Stream::opener (100) },
        { "a write fails after 100 bytes", FullDisk::Stream::opener (100, Failure::atWrite) },
        { "no stream", [] (const juce::File&) { return std::unique_ptr<SafeFile::OutputStream>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        startAfresh();
        const juce::String current (c.current);

        if (current.isNotEmpty())
        {
            writePreset (factory().getChildFile ("Vantreli.preset"), 77);
            writePreset (user().getChildFile ("Live/Lead.preset"), 60);
            writePreset (user().getChildFile ("Live/Zulu.preset"), 61);
        }

        auto& presets = startProcessor();

        if (current.isNotEmpty())
            ASSERT_NO_FATAL_FAILURE (makeCurrent (resolve (current)));
        else
            ASSERT_EQ (presets.currentPreset.getProperty ("name").toString(), "Unnamed.preset");

        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
        ASSERT_TRUE (presets.setPendingPresetName (c.name));
        ASSERT_EQ (presets.getSaveTargetFile(), resolve (c.target));

        for (const auto& way : ways)
        {
            SCOPED_TRACE (way.label);
            const auto before = takeBefore();

            // openPresetStream is the store's hook for opening the output stream that the preset
            // bytes go through.
            presets.openPresetStream = way.open;
            EXPECT_FALSE (presets.saveCurrentPreset());
            expectUnchanged (before, resolve (c.target));
        }

        // Once the real opener is back, the same pending save succeeds, which shows the failures
        // left the pending state intact.
        presets.openPresetStream = SafeFile::OutputStream::open;
        EXPECT_TRUE (presets.saveCurrentPreset());

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        EXPECT_EQ (fileBytes (resolve (c.target)), state);
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset), resolve (c.target));
    }
}

// The same on real files: a limit on file sizes lets the first 100 bytes of the preset be written
// and refuses the rest, which left a preset cut to 100 bytes, shown as saved.
TEST_F (FailedSaveTest, ASaveCutShortByTheFileSizeLimitKeepsThePreset)
{
    for (const char* name : { "Lead", "Crunch" })
    {
        SCOPED_TRACE (name);
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);

        auto& presets = startProcessor();
        ASSERT_NO_FATAL_FAILURE (makeCurrent (lead));
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
        ASSERT_TRUE (presets.setPendingPresetName (name));

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // The state must be larger than the 100-byte limit, or the save would fit and succeed.
        ASSERT_GT (state.getSize(), (size_t) 100);

        const auto before = takeBefore();
        bool saved = true;

        {
            // The limit lasts only for this block, so the index write inside expectUnchanged runs
            // without it.
            FullDisk::SizeLimit limit (100);
            ASSERT_TRUE (limit.isActive());
            saved = presets.saveCurrentPreset();
        }

        EXPECT_FALSE (saved);
        expectUnchanged (before, user().getChildFile (juce::String (name) + ".preset"));
    }
}

// The same on a real, nearly full file system, where the system allows mounting one (as root).
TEST_F (FailedSaveTest, ASaveOnAFullDiskKeepsThePreset)
{
    // A 16 KiB file system mounted over the User folder. Mounting may need privileges, which is
    // why the test can be skipped.
    FullDisk::SmallDisk disk (user(), 16 * 1024);

    if (! disk.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";

    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);

    auto& presets = startProcessor();
    ASSERT_NO_FATAL_FAILURE (makeCurrent (lead));
    processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
    // The disk is filled only after the presets are written and the store has started, so setup
    // has room and only the saves meet a full disk.
    disk.fill ("filler");

    for (const char* name : { "Lead", "Crunch" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (presets.setPendingPresetName (name));
        const auto before = takeBefore();

        EXPECT_FALSE (presets.saveCurrentPreset());
        expectUnchanged (before, user().getChildFile (juce::String (name) + ".preset"));
    }
}

// What the user set on a preset outlives saving over it: a private preset stays private, and one
// made read-only is not saved over, the store changing nothing, as for any save that fails (the
// menu bar then warns that the preset could not be saved).
TEST_F (FailedSaveTest, SavingOverAPresetKeepsItsPermissionsAndRefusesAReadOnlyOne)
{
    // 0600 gives read-write to the owner only; 0444 gives read-only to all.
    for (const mode_t mode : { (mode_t) 0600, (mode_t) 0444 })
    {
        SCOPED_TRACE (juce::String::formatted ("mode %04o", (unsigned) mode));
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);
        ASSERT_EQ (::chmod (lead.getFullPathName().toRawUTF8(), mode), 0);

        auto& presets = startProcessor();
        ASSERT_NO_FATAL_FAILURE (makeCurrent (lead));
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
        ASSERT_TRUE (presets.setPendingPresetName ("Lead"));
        ASSERT_EQ (presets.getSaveTargetFile(), lead);

        const auto before = takeBefore();
        const auto saved = presets.saveCurrentPreset();
        // The save must succeed exactly when the owner may write to the file.
        const auto writable = (mode & S_IWUSR) != 0;
        EXPECT_EQ (saved, writable);

        if (writable)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            EXPECT_EQ (fileBytes (lead), state);
        }
        else
        {
            expectUnchanged (before, lead);
        }

        struct stat info {};
        ASSERT_EQ (::stat (lead.getFullPathName().toRawUTF8(), &info), 0);
        // In both cases the permission bits, special bits included, are exactly the mode set
        // before the save.
        EXPECT_EQ (info.st_mode & 07777, mode);
    }
}

//==============================================================================
// A share that keeps no permissions or owners refuses every change of mode and owner (an SMB share
// through FUSE answers ENOTSUP or ENOSYS, NFSv4 with an owner it cannot map EINVAL): presets are
// saved and deleted there all the same, and "files.xml" is written as anywhere else.
TEST_F (PresetSavingTest, AShareThatKeepsNoPermissionsStillTakesPresetsAndTheIndex)
{
    for (const int error : { ENOTSUP, ENOSYS, EINVAL })
    {
        SCOPED_TRACE (std::error_code (error, std::generic_category()).message());
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);

        auto& presets = startProcessor();
        int refusals = 0;
        // Both hooks fail with the given error and count their calls: the first takes a descriptor
        // and a mode, the second a descriptor and two ids.
        presets.fileAccess = { [error, &refusals] (int, juce::uint32) { ++refusals; return error; },
                               [error, &refusals] (int, juce::uint32, juce::uint32) { ++refusals; return error; } };

        // Deleting the index makes refreshIndex write it anew through the failing hooks.
        ASSERT_TRUE (indexFile().deleteFile());
        presets.refreshIndex();
        EXPECT_TRUE (indexFile().loadFileAsString().contains ("Lead.preset"));

        ASSERT_NO_FATAL_FAILURE (makeCurrent (lead));
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        EXPECT_TRUE (presets.saveCurrentPreset());
        EXPECT_EQ (fileBytes (lead), state);

        ASSERT_TRUE (presets.setPendingPresetName ("Crunch"));
        EXPECT_TRUE (presets.saveCurrentPreset());
        EXPECT_EQ (fileBytes (user().getChildFile ("Crunch.preset")), state);

        // Deleting rebuilds the index and writes it again.
        presets.deleteCurrentPreset();
        EXPECT_FALSE (user().getChildFile ("Crunch.preset").exists());
        EXPECT_FALSE (indexFile().loadFileAsString().contains ("Crunch"));
        EXPECT_TRUE (indexFile().loadFileAsString().contains ("Lead.preset"));

        // A count above zero shows that the hooks were really called during these writes.
        EXPECT_GT (refusals, 0);
        EXPECT_EQ (user().findChildFiles (juce::File::findFiles, true, "*").size(), 1) << "nothing is left beside the presets";
        // No dot-file is left in settings, so temporary files are removed even when every mode and
        // owner change is refused.
        EXPECT_EQ (settings().findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "nothing is left beside the index";
    }
}
