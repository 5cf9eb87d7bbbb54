/*
 * Tests the preset menu that the bar builds from the store. They check its Factory, Artists and
 * User layout, what choosing an entry loads and shows, how a kind missing from the index appears,
 * and how saves made through the fake dialogs show up. Each test writes preset files holding
 * distinct bass values, starts the processor, opens the bar from the fixture, and then checks
 * bass(), the shown number and name, or the menu. describe flattens a menu tree into indented
 * lines so that a whole menu compares as one string, and findEntry finds an entry at any depth by
 * its text.
 */
#include "MenuTestFixture.h"

#include <vector>

namespace
{
    /** The menu as lines: "[title]" for a sub-menu, then its contents indented; "text" for an
        entry, with " *" when it carries the current preset's identifier.
    */
    void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
    {
        // The iterator walks one level only; the function recurses into each sub-menu itself, so
        // that it can add two spaces of indent per level.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                lines.add (indent + "[" + item.text + "]");
                describe (*item.subMenu, lines, indent + "  ");
            }
            else
            {
                // Only the entry whose ID equals the bar's current-preset ID gets the star, so at
                // most the loaded preset is marked.
                lines.add (indent + item.text + (item.itemID == kestrine::MenuComponent::currentPresetItemId ? " *" : ""));
            }
        }
    }

    const juce::PopupMenu::Item* findEntry (const juce::PopupMenu& menu, const juce::String& text)
    {
        // Passing true also searches nested sub-menus. The first entry with a matching text is
        // returned, and the pointer refers into that menu, so it holds only until the menu is
        // rebuilt.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }
}

//==============================================================================
TEST_F (MenuTest, TheMenuListsEveryKindInItsFolders)
{
    // Each file stores its own bass value, so after a load, bass() tells which file was read.
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (factory().getChildFile ("Bright.preset"), 10);
    writePreset (factory().getChildFile ("Clean.preset"), 11);
    writePreset (factory().getChildFile ("Amp/Stack.preset"), 12);
    writePreset (artists().getChildFile ("Someone/Tone.preset"), 15);
    writePreset (artists().getChildFile ("First.preset"), 16);
    writePreset (user().getChildFile ("Live/Lead.preset"), 60);
    writePreset (user().getChildFile ("Live/Deep/Low.preset"), 61);
    writePreset (user().getChildFile ("Alpha.preset"), 62);
    writePreset (user().getChildFile ("Twice.preset.preset"), 63);
    writePreset (user().getChildFile ("My.Tone.preset"), 64);

    startProcessor();
    auto& menu = openBar();

    juce::StringArray lines;
    describe (*menu.getPresetMenu(), lines);

    // In each folder, sub-folders come before files. The default Vantreli is numbered 00 and comes
    // before Bright, and the other entries count from 01 in name order. Only the last ".preset" is
    // stripped, so "Twice.preset.preset" shows as "Twice.preset", and the inner dot of "My.Tone"
    // stays.
    const juce::StringArray expected
    {
        "[Factory]",
        "  [Amp]",
        "    01.Stack",
        "  00.Vantreli *",
        "  01.Bright",
        "  02.Clean",
        "[Artists]",
        "  [Someone]",
        "    01.Tone",
        "  01.First",
        "[User]",
        "  [Live]",
        "    [Deep]",
        "      01.Low",
        "    01.Lead",
        "  01.Alpha",
        "  02.My.Tone",
        "  03.Twice.preset",
    };

    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (MenuTest, ChoosingAnEntryLoadsItAndShowsItsNumber)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    writePreset (factory().getChildFile ("Bright.preset"), 10);
    writePreset (factory().getChildFile ("Amp/Stack.preset"), 12);
    writePreset (artists().getChildFile ("First.preset"), 16);

    auto& presets = startProcessor();
    auto& menu = openBar();

    // Stack is the first file in Factory/Amp, so the menu shows it as 01. while the display shows
    // 00..
    struct Case { const char* entry; int bass; const char* number; const char* name; };

    // The display counts the presets of a factory sub-folder from 00., the menu from 01.
    const Case cases[] =
    {
        { "01.Bright", 10, "01.", "Bright" },
        { "01.First", 16, "01.", "First" },
        { "01.Stack", 12, "00.", "Stack" },
        { "00.Vantreli", 77, "00.", "Vantreli" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        auto* entry = findEntry (*menu.getPresetMenu(), c.entry);
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->action != nullptr);

        entry->action();

        EXPECT_EQ (bass(), c.bass);
        EXPECT_EQ (shownNumber(), c.number);
        EXPECT_EQ (shownName(), c.name);
        // Besides the display, the store's current preset must point at the chosen file.
        EXPECT_EQ (presets.getPresetFile (presets.currentPreset).getFileNameWithoutExtension(), c.name);

        // The rebuilt menu marks the new current entry.
        juce::StringArray lines;
        describe (*menu.getPresetMenu(), lines);
        // The marked line's text is the part before " *" after its last space, which is the entry
        // text because the indents are spaces and none of these names contain one.
        EXPECT_EQ (lines.joinIntoString ("\n").upToFirstOccurrenceOf (" *", false, false).fromLastOccurrenceOf (" ", false, false),
                   juce::String (c.entry));
    }
}

TEST_F (MenuTest, AMissingKindGivesAnEmptySubMenu)
{
    auto& presets = startProcessor();
    auto& menu = openBar();
    // With the Artists node removed from the index, the refreshed menu still has a second
    // sub-menu, titled "[]" and holding no entries. With no files written, the current preset
    // appears as "01.Unnamed" under User.
    presets.presetIndex.removeChild (presets.presetIndex.getChildWithName ("Artists"), nullptr);
    ASSERT_FALSE (presets.getKindTree (PresetManager::artistsKind).isValid());
    menu.refreshPresetDisplay (false);

    juce::StringArray lines;
    describe (*menu.getPresetMenu(), lines);
    EXPECT_EQ (lines.joinIntoString ("\n"), juce::StringArray ({ "[Factory]", "[]", "[User]", "  01.Unnamed *" }).joinIntoString ("\n"));
}

TEST_F (MenuTest, OpeningTheMenuListsANewlySavedPreset)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    startProcessor();
    auto& menu = openBar();

    // The chooser is answered with a new user file, and showPresetMenu rebuilds the menu before
    // showing it, so the saved preset is already listed as "01.Fresh".
    click (kestrine::MenuLayout::saveButton);
    dialogs.answerChooser (user().getChildFile ("Fresh.preset"));

    menu.showPresetMenu();
    EXPECT_NE (findEntry (*menu.getPresetMenu(), "01.Fresh"), nullptr);

    // Closing the bar closes its open menu.
    auto* modal = juce::ModalComponentManager::getInstance();
    // Waits until the shown menu is modal, then checks that destroying the bar leaves no modal
    // component once messages have run.
    ASSERT_TRUE (dispatchUntil ([modal] { return modal->getNumModalComponents() > 0; }));
    bar.reset();
    EXPECT_TRUE (dispatchUntil ([modal] { return modal->getNumModalComponents() == 0; }));
}

TEST_F (MenuTest, SavingOverAUserPresetListsItOnceInTheMenu)
{
    struct Case
    {
        const char* label;
        const char* current;   // the user preset made current first, or "" for the default factory preset
        const char* chosen;    // the file picked in the save dialog, in the user folder
        const char* userMenu;  // the User sub-menu afterwards
    };

    // A lower-case file sorts after "Crunch". Saving over an existing file leaves one entry, now
    // marked. A preset current from Live saved as "Lead.preset" is written back to Live/Lead
    // rather than appearing as a new top-level entry.
    const Case cases[] =
    {
        { "a factory preset current", "", "Crunch.preset", "[User]|  [Live]|    01.Lead|  01.Crunch *|  02.quiet" },
        { "a factory preset current, a lower-case file", "", "quiet.preset", "[User]|  [Live]|    01.Lead|  01.Crunch|  02.quiet *" },
        { "a capitalised user preset under its own name", "Crunch.preset", "Crunch.preset", "[User]|  [Live]|    01.Lead|  01.Crunch *|  02.quiet" },
        { "in a sub-folder", "Live/Lead.preset", "Lead.preset", "[User]|  [Live]|    01.Lead *|  01.Crunch|  02.quiet" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from a fresh root and a closed bar, so all cases begin with the same
        // four files.
        startAfresh();

        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        writePreset (user().getChildFile ("Crunch.preset"), 5);
        writePreset (user().getChildFile ("quiet.preset"), 6);
        writePreset (user().getChildFile ("Live/Lead.preset"), 60);

        startProcessor();

        if (juce::String (c.current).isNotEmpty())
            makeCurrent (user().getChildFile (c.current));

        auto& menu = openBar();
        click (kestrine::MenuLayout::saveButton);
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        dialogs.answerChooser (user().getChildFile (c.chosen));

        // A question about replacing the file the save writes is answered yes.
        while (! dialogs.boxes.empty())
            dialogs.answerBox (1);

        menu.showPresetMenu();
        juce::StringArray lines;
        describe (*menu.getPresetMenu(), lines);
        // Lines before "[User]" are dropped so that only the User sub-menu is compared.
        lines.removeRange (0, lines.indexOf ("[User]"));

        EXPECT_EQ (lines.joinIntoString ("|"), juce::String (c.userMenu));
        // The menu shown by showPresetMenu is dismissed and its messages delivered, so no open
        // menu carries into the next case.
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchMessages();
    }
}

// Names that differ only after a dot ("Crunch 1.5", "Crunch 1.6"), typed into the save dialog with
// or without the extension, are two presets: two files, two entries, each shown under its whole name.
TEST_F (MenuTest, NamesThatDifferAfterADotAreTwoEntries)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);
    auto& presets = startProcessor();
    auto& menu = openBar();
    auto& bassParameter = *processor->getValueTreeState().getParameter ("bass");

    struct Save { const char* chosen; float bass; const char* written; };
    const Save saves[] = { { "Crunch 1.5", 20.0f, "Crunch 1.5.preset" }, { "Crunch 1.6.preset", 30.0f, "Crunch 1.6.preset" } };
    std::vector<juce::MemoryBlock> states;

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.chosen);
        // The parameter takes a normalised value, so the bass level is converted first; the state
        // captured right after is what the saved file must hold.
        bassParameter.setValueNotifyingHost (bassParameter.convertTo0to1 (save.bass));
        states.emplace_back();
        processor->getStateInformation (states.back());

        click (kestrine::MenuLayout::saveButton);
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        dialogs.answerChooser (user().getChildFile (save.chosen));
        // Both names are new files, so no replace question is asked.
        EXPECT_TRUE (dialogs.boxes.empty());
    }

    EXPECT_EQ (shownName(), "Crunch 1.6");
    // Two files in the user tree show that "Crunch 1.5" got ".preset" appended, instead of its
    // ".5" being treated as an extension.
    EXPECT_EQ (user().findChildFiles (juce::File::findFiles, true, "*").size(), 2);

    for (size_t i = 0; i < states.size(); ++i)
    {
        juce::MemoryBlock written;
        EXPECT_TRUE (user().getChildFile (saves[i].written).loadFileAsData (written)) << saves[i].written;
        // Each file's bytes must equal the processor state captured just before its save.
        EXPECT_EQ (written, states[i]) << saves[i].written;
    }

    menu.showPresetMenu();
    juce::StringArray lines;
    describe (*menu.getPresetMenu(), lines);
    lines.removeRange (0, lines.indexOf ("[User]"));
    EXPECT_EQ (lines.joinIntoString ("|"), "[User]|  01.Crunch 1.5|  02.Crunch 1.6 *");
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchMessages();

    // Choosing the older entry must reload bass 20 and make its file, with the dot in its name,
    // the current preset.
    auto* entry = findEntry (*menu.getPresetMenu(), "01.Crunch 1.5");
    ASSERT_NE (entry, nullptr);
    entry->action();
    EXPECT_EQ (bass(), 20);
    EXPECT_EQ (shownName(), "Crunch 1.5");
    EXPECT_EQ (presets.getPresetFile (presets.currentPreset), user().getChildFile ("Crunch 1.5.preset"));
}
