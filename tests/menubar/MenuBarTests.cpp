/*
 * Drives the plug-in's menu bar through the MenuTest fixture: a test opens the bar on a started
 * processor, clicks its buttons, and checks the parameters, the preset store and the preset
 * display. No dialog reaches the screen. Each box and file chooser the bar asks for is recorded in
 * the fixture's dialogs until the test answers it, so every dialog test clicks, inspects the
 * record, then answers. Host restores are followed by calling the bar's timerCallback directly,
 * and a full disk is made by swapping the store's stream opener.
 */
#include "MenuTestFixture.h"
#include "common/FullDisk.h"

using Layout = kestrine::MenuLayout::ButtonIndex;

namespace
{
    // Where a component appears in its parent once its transform is applied, which is what the
    // layout cases compare.
    juce::Rectangle<float> drawnBounds (const juce::Component& c)
    {
        return c.getBounds().toFloat().transformedBy (c.getTransform());
    }

    // The parameter's normalised value, from 0 to 1.
    float parameterValue (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        return tree.getParameter (id)->getValue();
    }

    // A file's whole contents, for comparing preset files with state blocks byte for byte.
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
}

//==============================================================================
TEST_F (MenuTest, PartsSitAtHalfTheHeaderPicturesCoordinates)
{
    startProcessor();
    auto& menu = openBar();

    // The bar's own size. The cases below check each button's drawn rectangle, which can carry
    // halves that integer bounds cannot.
    EXPECT_EQ (menu.getWidth(), 1163);
    EXPECT_EQ (menu.getHeight(), 47);

    struct Case { int index; juce::Rectangle<float> drawn; };

    const Case cases[] =
    {
        { Layout::powerButton,      { 10.0f, 14.0f, 23.0f, 23.0f } },
        { Layout::homePageButton,   { 51.0f, 14.0f, 23.0f, 23.0f } },
        { Layout::infoButton,       { 79.0f, 12.5f, 22.5f, 22.5f } },
        { Layout::manualsButton,    { 105.0f, 12.5f, 28.0f, 28.0f } },
        { Layout::loadButton,       { 310.0f, 13.0f, 22.0f, 22.0f } },
        { Layout::presetMenuButton, { 355.0f, 13.0f, 22.0f, 22.0f } },
        { Layout::previousButton,   { 397.5f, 14.5f, 20.0f, 20.0f } },
        { Layout::nextButton,       { 745.0f, 14.5f, 20.0f, 20.0f } },
        { Layout::saveButton,       { 789.0f, 14.5f, 20.0f, 20.0f } },
        { Layout::deleteButton,     { 833.5f, 13.0f, 22.0f, 22.0f } },
        { Layout::compareAButton,   { 877.5f, 16.0f, 17.5f, 17.5f } },
        { Layout::copyButton,       { 905.0f, 15.0f, 17.5f, 17.5f } },
        { Layout::compareBButton,   { 932.5f, 16.0f, 17.5f, 17.5f } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (drawnBounds (menu.getButton (c.index)), c.drawn) << "button " << c.index;

    EXPECT_EQ (drawnBounds (menu.getPresetLabel()), juce::Rectangle<float> (428.0f, 15.5f, 304.0f, 20.0f));

    // Clicks land where the button is drawn, not where its bounds say.
    menu.setVisible (true);
    // getComponentAt skips invisible components, hence setVisible first. (20, 25) lies inside the
    // power button's drawn square, which runs from (10, 14) to (33, 37).
    EXPECT_EQ (menu.getComponentAt (juce::Point<int> (20, 25)), &menu.getButton (Layout::powerButton));
}

TEST_F (MenuTest, PowerFollowsTheParameterBothWays)
{
    startProcessor();
    auto& menu = openBar();
    auto& tree = processor->getValueTreeState();
    auto& power = menu.getButton (Layout::powerButton);

    // The button starts in step with the parameter, which reads as on above 0.5.
    EXPECT_EQ (power.getToggleState(), parameterValue (tree, "power") > 0.5f);

    tree.getParameter ("power")->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (power.getToggleState());

    tree.getParameter ("power")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (power.getToggleState());

    // The parameter was just set to 1, so the first click turns it to 0 and the second turns it
    // back to 1.
    click (Layout::powerButton);
    EXPECT_EQ (parameterValue (tree, "power"), 0.0f);
    click (Layout::powerButton);
    EXPECT_EQ (parameterValue (tree, "power"), 1.0f);
}

TEST_F (MenuTest, CompareMemoriesSwitchAndCopy)
{
    startProcessor();
    auto& menu = openBar();
    auto& presets = store();
    auto& tree = processor->getValueTreeState();
    auto* bass = tree.getParameter ("bass");
    const auto initial = bass->getValue();

    auto lit = [&menu] { return std::make_pair (menu.getButton (Layout::compareAButton).getToggleState(),
                                                 menu.getButton (Layout::compareBButton).getToggleState()); };
    // A bar opened on a fresh processor lights memory A only.
    ASSERT_EQ (lit(), std::make_pair (true, false));

    bass->setValueNotifyingHost (0.9f);

    // A to B: the current sound goes into A, B (the state the processor was built with) comes back.
    click (Layout::compareBButton);
    EXPECT_EQ (lit(), std::make_pair (false, true));
    EXPECT_EQ (presets.compareSlot, 1);
    EXPECT_FLOAT_EQ (bass->getValue(), initial);

    // B again: nothing changes and B stays lit.
    bass->setValueNotifyingHost (0.3f);
    click (Layout::compareBButton);
    EXPECT_EQ (lit(), std::make_pair (false, true));
    EXPECT_FLOAT_EQ (bass->getValue(), 0.3f);

    // Back to A brings its sound back.
    click (Layout::compareAButton);
    EXPECT_EQ (lit(), std::make_pair (true, false));
    EXPECT_FLOAT_EQ (bass->getValue(), 0.9f);

    // Copy: both memories hold the current sound and the other one becomes active.
    bass->setValueNotifyingHost (0.6f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    click (Layout::copyButton);

    // click returns before the copy shows in compareSlot, so messages are dispatched until B is
    // active.
    ASSERT_TRUE (dispatchUntil ([&] { return presets.compareSlot == 1; }));
    EXPECT_EQ (lit(), std::make_pair (false, true));
    EXPECT_FLOAT_EQ (bass->getValue(), 0.6f);
    // B now holds the very state captured before the click.
    EXPECT_EQ (presets.compareStateB, state);

    // The memory left behind holds the same sound.
    click (Layout::compareAButton);
    EXPECT_FLOAT_EQ (bass->getValue(), 0.6f);
}

TEST_F (MenuTest, ANewBarLightsTheActiveMemory)
{
    startProcessor();
    // Set before the bar opens, which shows that the bar reads the active memory when it is built.
    store().compareSlot = 1;
    auto& menu = openBar();

    EXPECT_FALSE (menu.getButton (Layout::compareAButton).getToggleState());
    EXPECT_TRUE (menu.getButton (Layout::compareBButton).getToggleState());
}

//==============================================================================
TEST_F (MenuTest, TheTimerFollowsRestores)
{
    // Vantreli, the one factory preset, shows as number 00, and the user presets follow it in the
    // index, with Lead as 01.
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto lead = writePreset (user().getChildFile ("Live/Lead.preset"), 60);
    writePreset (user().getChildFile ("Live/Zulu.preset"), 61);

    auto& presets = startProcessor();
    auto& menu = openBar();
    const auto defaultNode = presets.currentPreset;
    ASSERT_EQ (shownName(), "Vantreli");
    ASSERT_EQ (shownNumber(), "00.");

    // A path no preset has: nothing changes, and the flag goes down.
    restoreStateWithPath (33, "/nowhere/Other.preset");
    // restoreStateWithPath raises the store's stateFromHost flag; the bar acts on it only when its
    // timer runs, called here by hand.
    ASSERT_TRUE (presets.stateFromHost.load());
    menu.timerCallback();
    EXPECT_FALSE (presets.stateFromHost.load());
    EXPECT_EQ (presets.currentPreset, defaultNode);
    EXPECT_EQ (shownName(), "Vantreli");
    // The unknown path stays in the pending tree, though no preset is made current.
    EXPECT_EQ (presets.pendingPreset.getProperty ("path").toString(), "/nowhere/Other.preset");

    // An indexed path: the display shows that preset.
    restoreStateWithPath (33, lead.getFullPathName());
    menu.timerCallback();
    EXPECT_FALSE (presets.stateFromHost.load());
    // The current node is the index's own node for the file, found by its full path.
    EXPECT_EQ (presets.currentPreset, PresetManager::findPresetByPath (presets.presetIndex, lead.getFullPathName()));
    EXPECT_EQ (shownName(), "Lead");
    EXPECT_EQ (shownNumber(), "01.");

    // The restored tree is a copy: the live tree never becomes pending.
    EXPECT_NE (presets.pendingPreset, processor->getValueTreeState().state);

    // Raising the flag and then destroying the bar shows that the bar also lowers the flag on its
    // way out.
    presets.stateFromHost = true;
    bar.reset();
    EXPECT_FALSE (presets.stateFromHost.load());
}

TEST_F (MenuTest, ALoadedIndexedPresetShowsAfterTheNextTick)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);
    const auto outside = writePreset (folders.documents().getChildFile ("Outside.preset"), 20);

    startProcessor();
    auto& menu = openBar();

    struct Case { juce::File chosen; const char* shownAfter; int bassAfter; };

    // Cases run in order on one bar, so each starts from the one before: the missing file and the
    // cancel both leave Lead and its bass of 60 from the second case. The outside file is applied
    // with bass 20, while the display keeps Vantreli because that file is not in the index.
    const Case cases[] =
    {
        { outside, "Vantreli", 20 },                       // applied, but not in the index
        { lead, "Lead", 60 },
        { folders.documents().getChildFile ("Missing.preset"), "Lead", 60 },
        { juce::File(), "Lead", 60 },                      // cancelled
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        click (Layout::loadButton);
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        EXPECT_EQ (dialogs.choosers[0].kind, "open");
        EXPECT_EQ (dialogs.choosers[0].title, "Load preset file");
        EXPECT_EQ (dialogs.choosers[0].patterns, "*.preset");
        // The open chooser starts in the user folder.
        EXPECT_EQ (dialogs.choosers[0].initialFile, user());

        dialogs.answerChooser (c.chosen);
        // One tick is enough for the display to catch up with the load.
        menu.timerCallback();
        EXPECT_EQ (shownName(), c.shownAfter);
        EXPECT_EQ (bass(), c.bassAfter);
    }
}

//==============================================================================
TEST_F (MenuTest, DeleteAsksOnlyForUserPresetsAndActsOnYes)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (artists().getChildFile ("Someone/Tone.preset"), 15);
    const auto lead = writePreset (user().getChildFile ("Live/Lead.preset"), 60);

    auto& presets = startProcessor();
    auto& menu = openBar();
    const auto userTree = presets.getKindTree (PresetManager::userKind);

    struct Case { const char* label; juce::ValueTree current; };

    // None of these may raise a box: a factory preset, an artist preset, a user folder node and no
    // preset at all.
    const Case notAsked[] =
    {
        { "factory preset", presets.getKindTree (PresetManager::factoryKind).getChild (0) },
        { "artist preset", childNamed (childNamed (presets.getKindTree (PresetManager::artistsKind), "Someone"), "Tone.preset") },
        { "user folder", childNamed (userTree, "Live") },
        { "no preset", juce::ValueTree() },
    };

    for (const auto& c : notAsked)
    {
        SCOPED_TRACE (c.label);
        presets.currentPreset = c.current;
        click (Layout::deleteButton);
        EXPECT_TRUE (dialogs.boxes.empty());
    }

    makeCurrent (lead);
    // Refreshed so that the display shows Lead before the delete.
    menu.refreshPresetDisplay (true);

    click (Layout::deleteButton);
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.boxes[0].kind, "yesNo");
    EXPECT_EQ (dialogs.boxes[0].icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialogs.boxes[0].title, "Delete preset");
    EXPECT_EQ (dialogs.boxes[0].message, "Are you sure you want to delete the current preset?");

    // An answer of 0 is no, so the file and the display stay. The next answer, 1, deletes the
    // file, and the display falls back to Vantreli at 00.
    dialogs.answerBox (0);
    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_EQ (shownName(), "Lead");

    click (Layout::deleteButton);
    dialogs.answerBox (1);
    EXPECT_FALSE (lead.exists());
    EXPECT_EQ (shownName(), "Vantreli");
    EXPECT_EQ (shownNumber(), "00.");
}

TEST_F (MenuTest, YesDeletesOnlyThePresetTheUserWasAskedAbout)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    const auto lead = writePreset (user().getChildFile ("Live/Lead.preset"), 60);
    const auto zulu = writePreset (user().getChildFile ("Live/Zulu.preset"), 61);

    // Each moves the current preset to Zulu while the box about Lead is open.
    auto restoreZulu = [this, zulu]
    {
        // A host restore reaches the bar only on a timer tick, so the tick is run at once.
        restoreStateWithPath (61, zulu.getFullPathName());
        bar->timerCallback();
    };

    struct Case { const char* label; std::function<void()> moveAway; };

    const Case cases[] =
    {
        { "a host restore", restoreZulu },
        { "the next button", [this] { click (Layout::nextButton); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts its own processor and bar with Lead current.
        auto& presets = startProcessor();
        makeCurrent (lead);
        openBar();
        ASSERT_EQ (shownName(), "Lead");

        click (Layout::deleteButton);
        ASSERT_EQ (dialogs.boxes.size(), 1u);

        // The box about Lead stays open while Zulu becomes current.
        c.moveAway();
        ASSERT_EQ (presets.getPresetFile (presets.currentPreset).getFullPathName(), zulu.getFullPathName());
        ASSERT_EQ (shownName(), "Zulu");

        // Yes now deletes nothing: Lead is no longer current, and Zulu was never asked about.
        dialogs.answerBox (1);
        EXPECT_TRUE (lead.existsAsFile());
        EXPECT_TRUE (zulu.existsAsFile());
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset).getFullPathName(), zulu.getFullPathName());
        EXPECT_EQ (shownName(), "Zulu");

        // Asked again about the preset now current, yes deletes that one.
        click (Layout::deleteButton);
        ASSERT_EQ (dialogs.boxes.size(), 1u);
        dialogs.answerBox (1);
        EXPECT_TRUE (lead.existsAsFile());
        EXPECT_FALSE (zulu.exists());
        EXPECT_EQ (shownName(), "Vantreli");

        // Zulu is written again and the bar dropped, so the next case starts with both files.
        writePreset (zulu, 61);
        bar.reset();
    }
}

TEST_F (MenuTest, AnAnswerAfterTheBarHasGoneDoesNothing)
{
    const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);
    startProcessor();
    makeCurrent (lead);
    openBar();

    // A delete box and a save chooser are both left open.
    click (Layout::deleteButton);
    click (Layout::saveButton);
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    ASSERT_EQ (dialogs.choosers.size(), 1u);

    // Dropping the bar closes its chooser. Its delete box stays recorded, but answering yes must
    // not delete Lead, and the late chooser answer must write no file.
    bar.reset();
    EXPECT_FALSE (*dialogs.choosers[0].open) << "the bar's file chooser closes with the bar";
    dialogs.answerBox (1);
    dialogs.answerChooser (user().getChildFile ("Late.preset"));

    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_FALSE (user().getChildFile ("Late.preset").exists());
}

//==============================================================================
TEST_F (MenuTest, SavingThroughTheChooser)
{
    struct Case
    {
        const char* label;
        const char* existing;   // a user preset present before, or ""
        const char* chosen;     // "U:" the user folder, "D:" documents; "" is a cancelled dialog
        int answer;             // the answer to an overwrite question, or -1 when none may be asked
        const char* written;    // the user preset written, or "" when nothing may be written
        const char* shown;      // the name the display shows afterwards
    };

    // Only the chosen file's name counts, and the file is always written in the user folder, so
    // D:Crunch.preset gives user/Crunch.preset. .preset is added unless the name already ends in
    // it: Crunch 1.5 becomes Crunch 1.5.preset and Solo.txt becomes Solo.txt.preset, and the
    // backslash is dropped from Back\slash. A box appears only when the resulting file exists and
    // is not the very file the dialog chose.
    const Case cases[] =
    {
        { "a plain name", "", "U:Crunch.preset", -1, "Crunch.preset", "Crunch" },
        { "a name without the extension", "", "U:Crunch", -1, "Crunch.preset", "Crunch" },
        { "the dialog's folder is not used", "", "D:Crunch.preset", -1, "Crunch.preset", "Crunch" },
        { "a dotted name is kept whole", "", "U:My.Tone.preset", -1, "My.Tone.preset", "My.Tone" },
        { "a name with a number", "", "U:Crunch 1.5.preset", -1, "Crunch 1.5.preset", "Crunch 1.5" },
        { "a name with a number, without the extension", "", "U:Crunch 1.5", -1, "Crunch 1.5.preset", "Crunch 1.5" },
        { "a name of another extension is kept whole", "", "U:Solo.txt", -1, "Solo.txt.preset", "Solo.txt" },
        { "a backslash is part of the name", "", "D:Back\\slash.preset", -1, "Backslash.preset", "Backslash" },
        { "a name empty once cleaned", "", "U:..preset", -1, "", "Vantreli" },
        { "a cancelled dialog", "", "", -1, "", "Vantreli" },
        { "the file the dialog warned about", "Crunch.preset", "U:Crunch.preset", -1, "Crunch.preset", "Crunch" },
        { "another folder's file: declined", "Crunch.preset", "D:Crunch.preset", 0, "", "Vantreli" },
        { "another folder's file: accepted", "Crunch.preset", "D:Crunch.preset", 1, "Crunch.preset", "Crunch" },
        { "a name that differs after a dot is another preset", "Crunch 1.5.preset", "U:Crunch 1.6", -1, "Crunch 1.6.preset", "Crunch 1.6" },
        { "a name that differs after its last dot is another preset", "My.preset", "U:My.Tone.preset", -1, "My.Tone.preset", "My.Tone" },
        { "a dotted preset without the extension: declined", "Crunch 1.5.preset", "U:Crunch 1.5", 0, "", "Vantreli" },
        { "a dotted preset without the extension: accepted", "Crunch 1.5.preset", "U:Crunch 1.5", 1, "Crunch 1.5.preset", "Crunch 1.5" },
        { "a dotted preset in another folder: accepted", "My.Tone.preset", "D:My.Tone.preset", 1, "My.Tone.preset", "My.Tone" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from empty folders plus the factory preset, so files from earlier cases
        // do not count.
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);

        juce::File existing;

        if (juce::String (c.existing).isNotEmpty())
            existing = writePreset (user().getChildFile (c.existing), 5);

        startProcessor();
        openBar();
        // Treble is moved before the save, and the state captured after the move is what the
        // chosen file must hold.
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        click (Layout::saveButton);
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        EXPECT_EQ (dialogs.choosers[0].kind, "save");
        EXPECT_EQ (dialogs.choosers[0].title, "Save preset file");
        EXPECT_EQ (dialogs.choosers[0].patterns, "*.preset");

        const juce::String chosen (c.chosen);
        // Maps the U: and D: prefixes to the user and documents folders. An empty entry gives a
        // default File, which stands for a cancelled dialog.
        const auto chosenFile = chosen.isEmpty() ? juce::File()
                              : (chosen.startsWith ("U:") ? user() : folders.documents()).getChildFile (chosen.substring (2));
        dialogs.answerChooser (chosenFile);

        if (c.answer < 0)
        {
            EXPECT_TRUE (dialogs.boxes.empty());
        }
        else
        {
            ASSERT_EQ (dialogs.boxes.size(), 1u);
            EXPECT_EQ (dialogs.boxes[0].kind, "yesNo");
            // The overwrite question names the existing file.
            EXPECT_TRUE (dialogs.boxes[0].message.contains (existing.getFileName()));
            dialogs.answerBox (c.answer);
        }

        juce::Array<juce::File> userFiles;
        user().findChildFiles (userFiles, juce::File::findFiles, true, "*");

        if (juce::String (c.written).isEmpty())
        {
            // With nothing written, the user folder holds only the existing preset, if there is
            // one, and no stray User.preset sits beside the folder.
            EXPECT_EQ (userFiles.size(), existing.existsAsFile() ? 1 : 0);
            EXPECT_FALSE (user().getSiblingFile ("User.preset").exists());
        }
        else
        {
            juce::MemoryBlock written;
            ASSERT_TRUE (user().getChildFile (c.written).loadFileAsData (written));
            EXPECT_EQ (written, state);
            // Two files when the existing preset has another name and survives; one when the save
            // replaced it or there was none.
            EXPECT_EQ (userFiles.size(), existing.existsAsFile() && existing != user().getChildFile (c.written) ? 2 : 1);
        }

        if (existing.existsAsFile() && existing != user().getChildFile (c.written))
        {
            juce::MemoryBlock kept;
            existing.loadFileAsData (kept);
            // A preset not saved over keeps the bass of 5 it was written with.
            EXPECT_EQ (kept, stateBlockWithBass (5));
        }

        EXPECT_EQ (shownName(), c.shown);
    }
}

// A save the disk has no room for is told as a failure, in a warning like a failed export's, and
// the display goes on showing the preset that was current, whatever name was typed into it. The
// preset saved over keeps its bytes and a new name gets no file.
TEST_F (MenuTest, AFailedSaveIsToldAndNotShownAsSaved)
{
    struct Case
    {
        const char* label;
        const char* typed;    // typed into the display before saving, or ""
        const char* chosen;   // in the user folder
        int answer;           // the answer to an overwrite question, or -1 when none is asked
        const char* target;   // the user preset the save would have written
    };

    const Case cases[] = {
        { "over the current preset", "", "Lead.preset", -1, "Lead.preset" },
        { "a new name typed and chosen", "Crunch", "Crunch.preset", -1, "Crunch.preset" },
        { "over another preset, confirmed", "", "Zulu", 1, "Zulu.preset" },
        { "a new dotted name", "", "Crunch 1.5", -1, "Crunch 1.5.preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        startAfresh();
        // Boxes left from the previous case are cleared, so the count below sees only this case's
        // boxes.
        dialogs.boxes.clear();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        const auto lead = writePreset (user().getChildFile ("Lead.preset"), 60);
        const auto zulu = writePreset (user().getChildFile ("Zulu.preset"), 61);

        auto& presets = startProcessor();
        ASSERT_NO_FATAL_FAILURE (makeCurrent (lead));
        auto& menu = openBar();
        ASSERT_EQ (shownName(), "Lead");
        // The number shown before saving, which a failed save must leave alone.
        const auto numberBefore = shownNumber();

        // From here every preset write goes through a FullDisk stream, so each save fails.
        presets.openPresetStream = FullDisk::Stream::opener (0);
        processor->getValueTreeState().getParameter ("treble")->setValueNotifyingHost (0.9f);

        if (juce::String (c.typed).isNotEmpty())
            menu.getPresetLabel().nameLabel.setText (c.typed, juce::sendNotificationSync);

        click (Layout::saveButton);
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        dialogs.answerChooser (user().getChildFile (c.chosen));

        if (c.answer >= 0)
        {
            ASSERT_EQ (dialogs.boxes.size(), 1u);
            ASSERT_EQ (dialogs.boxes[0].kind, "yesNo");
            dialogs.answerBox (c.answer);
        }

        // An answered question leaves the list, so the one remaining box must be the failure
        // warning.
        EXPECT_EQ (dialogs.boxes.size(), 1u) << "the failure is told once";

        if (! dialogs.boxes.empty())
        {
            const auto& box = dialogs.boxes.front();
            EXPECT_EQ (box.kind, "message");
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (box.title, kestrine::MenuComponent::saveFailedTitle);
            EXPECT_EQ (box.message, kestrine::MenuComponent::saveFailedMessage + user().getChildFile (c.target).getFullPathName());
        }

        EXPECT_EQ (shownName(), "Lead");
        EXPECT_EQ (shownNumber(), numberBefore);
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset), lead);
        EXPECT_EQ (fileBytes (lead), stateBlockWithBass (60));
        EXPECT_EQ (fileBytes (zulu), stateBlockWithBass (61));

        juce::Array<juce::File> userFiles;
        user().findChildFiles (userFiles, juce::File::findFilesAndDirectories, true, "*");
        // Only Lead and Zulu remain: the failed save made no file and no folder.
        EXPECT_EQ (userFiles.size(), 2);
    }
}

//==============================================================================
TEST_F (MenuTest, ThePagesOpenThroughTheOpener)
{
    startProcessor();
    openBar();

    click (Layout::homePageButton);
    click (Layout::manualsButton);

    ASSERT_EQ (browser.pages.size(), 2);
    EXPECT_TRUE (browser.pages[0].startsWith ("https://"));
    // The manuals page is the home page's URL with pages/plug-in-manuals appended.
    EXPECT_EQ (browser.pages[1], juce::URL (browser.pages[0]).getChildURL ("pages/plug-in-manuals").toString (true));
}

TEST_F (MenuTest, TheInformationWindowOpensOnce)
{
    startProcessor();
    auto& menu = openBar();

    click (Layout::infoButton);
    auto* first = menu.getInfoWindow();
    ASSERT_NE (first, nullptr);
    // A second click keeps the single window rather than opening another, which the desktop count
    // below confirms.
    click (Layout::infoButton);
    ASSERT_NE (menu.getInfoWindow(), nullptr);

    int windows = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (dynamic_cast<InfoWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
            ++windows;

    EXPECT_EQ (windows, 1);
    // The bar places the version at (353, 88), the same position the window tests draw it at.
    EXPECT_EQ (menu.getInfoWindow()->versionTextPosition, juce::Point<int> (353, 88));

    menu.getInfoWindow()->closeButtonPressed();
    // Closing through the window's own button clears the bar's pointer to it.
    EXPECT_EQ (menu.getInfoWindow(), nullptr);
}

TEST_F (MenuTest, SteppingMovesTheDisplay)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (factory().getChildFile ("Bright.preset"), 10);
    writePreset (factory().getChildFile ("Clean.preset"), 11);

    startProcessor();
    openBar();

    // Vantreli shows as 00, and the next two factory presets follow as 01 and 02. A third next
    // stays on Clean at 02 rather than wrapping.
    const char* const expected[][2] = { { "01.", "Bright" }, { "02.", "Clean" }, { "02.", "Clean" } };

    for (const auto& e : expected)
    {
        click (Layout::nextButton);
        EXPECT_EQ (shownNumber(), e[0]);
        EXPECT_EQ (shownName(), e[1]);
    }

    // Two steps back from Clean return to Vantreli.
    click (Layout::previousButton);
    click (Layout::previousButton);
    EXPECT_EQ (shownNumber(), "00.");
    EXPECT_EQ (shownName(), "Vantreli");
}

TEST_F (MenuTest, AnEditedNameBecomesThePendingName)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();
    auto& menu = openBar();

    // Synchronous notification makes the edit reach the store before the checks.
    menu.getPresetLabel().nameLabel.setText ("Heavy", juce::sendNotificationSync);
    // The pending name is the text as typed, while the current node keeps its file name with the
    // extension.
    EXPECT_EQ (presets.pendingPreset.getProperty ("name").toString(), "Heavy");
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
}
