/*
 * Tests how the preset store picks a preset at start-up, steps through siblings and loads preset
 * files, using a processor built fresh inside the fixture's temporary folders. Each test writes
 * preset files with writePreset, builds the processor with startProcessor, then checks the store's
 * currentPreset node, the "bass" parameter and the "path" property of the parameter state. The
 * table tests call startAfresh for each row so that no row sees another row's files. One test
 * saves the state from a second thread while presets load, and another destroys the processor
 * while pendingPreset still holds the parameter tree.
 */
#include "PresetTestFixture.h"

#include <thread>

//==============================================================================
using PresetSelectionTest = PresetTest;

TEST_F (PresetSelectionTest, StartUpChoosesTheDefaultTheFirstUserEntryOrAPlaceholder)
{
    struct Case
    {
        const char* label;
        juce::StringArray factoryFiles, userFiles;
        juce::String expectedCurrent;   // empty: no current preset
        int expectedBass;               // the default is 50
        // Whether start-up applies Vantreli.preset, which shows both in the recorded path and in
        // the stateFromHost flag.
        bool loadsDefault;
    };

    const Case cases[] =
    {
        { "the default among others", { "Acoustic.preset", "Vantreli.preset" }, { "Alpha.preset" }, "Vantreli.preset", 77, true },
        { "factory presets without the default", { "Acoustic.preset" }, { "Alpha.preset" }, {}, 50, false },
        { "no factory presets, no user presets", {}, {}, "Unnamed.preset", 50, false },
        { "no factory presets, two user presets", {}, { "Beta.preset", "Alpha.preset" }, "Alpha.preset", 50, false },
        { "no factory presets, a user folder sorts first", {}, { "Beta.preset", "Aaa/Inner.preset" }, "Aaa", 50, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Drops the processor and deletes the settings and user folders; without this, files from
        // earlier rows would stay in the index of later rows.
        startAfresh();

        // Vantreli.preset gets bass 77 and every other factory file gets 20, so the bass value
        // tells which file, if any, was applied.
        for (const auto& name : c.factoryFiles)
            writePreset (factory().getChildFile (name), name == "Vantreli.preset" ? 77 : 20);

        // User files get 30, so an expected bass of 50 shows that a user entry chosen at start-up
        // is selected but not applied.
        for (const auto& name : c.userFiles)
            writePreset (user().getChildFile (name), 30);

        auto& presets = startProcessor();

        // A current node exists exactly when a name is expected; the second row expects no current
        // preset at all.
        EXPECT_EQ (presets.currentPreset.isValid(), c.expectedCurrent.isNotEmpty());
        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), c.expectedCurrent);
        EXPECT_EQ (bass(), c.expectedBass);
        EXPECT_FALSE (presets.pendingPreset.isValid());
        EXPECT_EQ (statePath(), c.loadsDefault ? factory().getChildFile ("Vantreli.preset").getFullPathName() : juce::String());
        EXPECT_EQ (presets.stateFromHost.load(), c.loadsDefault);
        // The placeholder "Unnamed.preset" lives only as a node in the index and is never written
        // to the user folder.
        EXPECT_FALSE (user().getChildFile ("Unnamed.preset").exists());

        // The placeholder belongs to the user kind and has no "path" property, since no file backs
        // it.
        if (c.expectedCurrent == "Unnamed.preset")
        {
            EXPECT_EQ (presets.getCurrentPresetKind(), PresetManager::userKind);
            EXPECT_FALSE (presets.currentPreset.hasProperty ("path"));
        }
    }
}

TEST_F (PresetSelectionTest, SteppingStaysInTheFolderAndStopsAtItsEnds)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (factory().getChildFile ("Acoustic.preset"), 11);
    writePreset (factory().getChildFile ("Blues/Inside.preset"), 99);
    writePreset (factory().getChildFile ("Crunch/Inside.preset"), 98);
    writePreset (factory().getChildFile ("Crunch.preset"), 33);
    writePreset (factory().getChildFile ("Drive.preset"), 44);

    auto& presets = startProcessor();
    // Vantreli.preset comes first and the rest follow by name, so the folder "Crunch" sorts before
    // its sibling file "Crunch.preset".
    ASSERT_EQ (childNames (presets.getKindTree (PresetManager::factoryKind)),
               juce::StringArray ({ "Vantreli.preset", "Acoustic.preset", "Blues", "Crunch", "Crunch.preset", "Drive.preset" }));

    struct Step
    {
        bool next;
        const char* expectedCurrent;
        int expectedBass;
    };

    // Onto a folder nothing loads, unless a preset of the folder's name lies beside it.
    const Step steps[] =
    {
        { false, "Vantreli.preset", 77 },
        { true,  "Acoustic.preset", 11 },
        { true,  "Blues",           11 },
        { true,  "Crunch",          33 },
        { true,  "Crunch.preset",   33 },
        { true,  "Drive.preset",    44 },
        { true,  "Drive.preset",    44 },
        { false, "Crunch.preset",   33 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.expectedCurrent);
        // Start-up leaves Vantreli.preset current, so the first step back stays there. Moving past
        // "Drive.preset" also stays, because it is the last entry. "Blues" keeps bass 11, while
        // "Crunch" applies the 33 of "Crunch.preset" beside it.
        step.next ? presets.selectNextPreset() : presets.selectPreviousPreset();
        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), step.expectedCurrent);
        EXPECT_EQ (bass(), step.expectedBass);
    }

    // Stepping never wraps round nor enters another kind.
    presets.selectPreset (presets.getKindTree (PresetManager::factoryKind).getChild (0));
    // From the first factory entry, stepping back neither wraps to the last entry nor moves into
    // the user kind.
    presets.selectPreviousPreset();
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");

    // A detached or invalid current node steps nowhere.
    presets.currentPreset = juce::ValueTree ("preset");
    // A node with no parent has no siblings, so it stays current. An invalid node stays invalid
    // after stepping back.
    presets.selectNextPreset();
    presets.currentPreset = {};
    presets.selectPreviousPreset();
    EXPECT_FALSE (presets.currentPreset.isValid());
}

TEST_F (PresetSelectionTest, SelectingAPresetWhoseFileIsGoneLoadsNothing)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto gone = writePreset (factory().getChildFile ("Gone.preset"), 12);

    auto& presets = startProcessor();
    // The file is deleted after the index was built, so its node is still in the tree.
    gone.deleteFile();

    presets.selectPreset (childNamed (presets.getKindTree (PresetManager::factoryKind), "Gone.preset"));

    // The selection still moves onto the node, but bass and path keep the values from
    // Vantreli.preset because nothing could be read.
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Gone.preset");
    EXPECT_EQ (bass(), 77);
    EXPECT_EQ (statePath(), factory().getChildFile ("Vantreli.preset").getFullPathName());
}

TEST_F (PresetSelectionTest, ThePathIsRecordedOnlyWhenTheFileWasApplied)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto outside = writePreset (folders.documents().getChildFile ("Shared.preset"), 21);
    const auto garbage = folders.documents().getChildFile ("Garbage.preset");
    garbage.replaceWithText ("these bytes are not a state block");

    juce::XmlElement otherRoot ("SOMETHING");
    juce::MemoryBlock otherBlock;
    juce::AudioProcessor::copyXmlToBinary (otherRoot, otherBlock);
    const auto other = folders.documents().getChildFile ("Other.preset");
    other.replaceWithData (otherBlock.getData(), otherBlock.getSize());

    auto& presets = startProcessor();
    const auto current = presets.currentPreset;
    const auto vantreliPath = factory().getChildFile ("Vantreli.preset").getFullPathName();

    struct Case
    {
        juce::File file;
        int expectedBass;
        juce::String expectedPath;
        bool raisesFlag;
    };

    // Garbage.preset is plain text, and Other.preset is a valid binary XML block whose root is not
    // the processor's. Missing.preset does not exist. Only Shared.preset, which lies outside the
    // preset folders, is applied.
    const Case cases[] =
    {
        { garbage, 77, vantreliPath, false },
        { other, 77, vantreliPath, false },
        { folders.documents().getChildFile ("Missing.preset"), 77, vantreliPath, false },
        { outside, 21, outside.getFullPathName(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // The flag is cleared before each row so that the check sees only what this row's load
        // did.
        presets.stateFromHost = false;

        presets.loadPresetFile (c.file);

        EXPECT_EQ (bass(), c.expectedBass);
        EXPECT_EQ (statePath(), c.expectedPath);
        EXPECT_EQ (presets.stateFromHost.load(), c.raisesFlag);
        // Loading a file directly never moves the menu's current node, even when the file is
        // applied.
        EXPECT_EQ (presets.currentPreset, current);
    }

    // The file's own path replaces whatever path the block carried when it was saved.
    juce::MemoryBlock carried;
    // The saved block names Shared.preset as its path; once written to Copy.preset, loading it
    // must record Copy.preset's path instead.
    processor->getStateInformation (carried);
    const auto copy = folders.documents().getChildFile ("Copy.preset");
    copy.replaceWithData (carried.getData(), carried.getSize());

    presets.loadPresetFile (copy);
    EXPECT_EQ (statePath(), copy.getFullPathName());
}

TEST_F (PresetSelectionTest, LoadingPresetsDoesNotRaceWithAHostSavingTheState)
{
    const auto first = writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto second = writePreset (factory().getChildFile ("Second.preset"), 22);

    auto& presets = startProcessor();

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::atomic<int> badBlocks { 0 };

    // A block whose bass is 22 must name the second file, and any other block the first. A
    // mismatch means a save saw the values of one load together with the path of another.
    std::thread host ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);

            // Every saved state is whole and names the file whose values it carries.
            auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            auto* bassParam = xml != nullptr ? xml->getChildByAttribute ("id", "bass") : nullptr;
            const auto expectedPath = bassParam != nullptr && bassParam->getIntAttribute ("value") == 22
                                        ? second.getFullPathName() : first.getFullPathName();

            if (xml == nullptr || xml->getStringAttribute ("path") != expectedPath)
                ++badBlocks;

            ++saves;
        }
    });

    // The loop runs at least 200 loads and keeps going until the host has saved 50 times, so the
    // two threads overlap even if the thread starts late. Even values of i load the second file.
    for (int i = 0; i < 200 || saves.load() < 50; ++i)
        presets.loadPresetFile (i % 2 == 0 ? second : first);

    // The host thread is stopped and joined before badBlocks is read, so every save has been
    // counted.
    stop = true;
    host.join();

    EXPECT_EQ (badBlocks.load(), 0);
}

TEST_F (PresetSelectionTest, CompareMemoriesHoldTheStateOfTheFreshProcessor)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();

    // Slot 0 is the A memory.
    EXPECT_EQ (presets.compareSlot, 0);
    EXPECT_EQ (bass(), 77);

    // Switching to B right after construction brings back the parameter defaults, without a path.
    processor->setStateInformation (presets.compareStateB.getData(), (int) presets.compareStateB.getSize());
    // B holds the state from before Vantreli.preset was applied, so bass returns to its default of
    // 50 and no path is set.
    EXPECT_EQ (bass(), 50);
    EXPECT_EQ (statePath(), juce::String());
    EXPECT_EQ (presets.compareStateA, presets.compareStateB);

    // A reset copies the current state into both memories and leaves the active one as it is.
    presets.selectPreset (presets.getKindTree (PresetManager::factoryKind).getChild (0));
    // The slot is set to 1 before the reset so the test can show that the reset leaves it
    // unchanged.
    presets.compareSlot = 1;
    presets.resetCompareStates();

    juce::MemoryBlock current;
    processor->getStateInformation (current);
    // Both memories now equal a state saved right after the first factory preset was selected.
    EXPECT_EQ (presets.compareStateA, current);
    EXPECT_EQ (presets.compareStateB, current);
    EXPECT_EQ (presets.compareSlot, 1);
}

TEST_F (PresetSelectionTest, TheStoreOutlivesNeitherTreeNorProcessorInItsDestructor)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();

    // The menu bar's timer leaves the restored state tree in pendingPreset; the store is deleted
    // after the parameter tree and must only let go of its own reference.
    presets.pendingPreset = processor->getValueTreeState().state;
    // The test passes when the processor and its store are destroyed without a crash or assertion.
    processor.reset();
    SUCCEED();
}
