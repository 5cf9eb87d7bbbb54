/*
 * Tests the microphone popup look and the microphone selector. Catalogue builds a per-cabinet
 * table of installed microphones and shared-archive flags and fills in one cabinet's row. The look
 * reads the selected cabinet and both tables through pointers, so changing the int changes what it
 * reports on the next query. shownAs sorts each item into hidden, greyed or normal from the item's
 * ideal height and painted colours. The fixture tests then check the item list, the two-way
 * parameter link, the item heights in a real popup and release of the look on destruction.
 */
#include "editor/widgets/ComboButtonMic.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Grey is normal item text, light grey is greyed text and orange is ticked text.
    const auto grey = juce::Colour (0xff808080);
    const auto lightGrey = juce::Colour (0xffc5c5c5);
    const auto orange = juce::Colour (0xffff8a00);

    // The twelve names in item order: item i has ID i + 1 and this text, and the popup test uses
    // the same position to index the availability row.
    const juce::StringArray microphones { "57", "87", "122", "160", "184", "421M", "421V", "441", "545D", "906", "FH", "VR2" };

    /** The catalogue of one cabinet: its installed microphones and whether the shared archive serves it. */
    struct Catalogue
    {
        juce::Array<juce::Array<bool>> microphoneAvailable;
        juce::Array<bool> cabinetUsesDefaultArchive;

        // cabinetId is one-based and maps to row cabinetId - 1; every row starts with no
        // microphones and no shared archive.
        Catalogue (int cabinetId, juce::StringArray installed, bool usesDefaultArchive)
        {
            for (int c = 0; c < CabinetTables::numCabinets; ++c)
            {
                juce::Array<bool> row;
                row.insertMultiple (0, false, CabinetTables::numMicrophones);
                microphoneAvailable.add (row);
                cabinetUsesDefaultArchive.add (false);
            }

            // IDs outside 1..numCabinets fill no row: ID 0 gives -1, and ID 36 gives an index past
            // the table, so the look sees nothing installed.
            if (juce::isPositiveAndBelow (cabinetId - 1, CabinetTables::numCabinets))
            {
                for (const auto& name : installed)
                    microphoneAvailable.getReference (cabinetId - 1).set (getMicrophoneIndex (name), true);

                cabinetUsesDefaultArchive.set (cabinetId - 1, usesDefaultArchive);
            }
        }
    };

    enum class Shown { normal, greyed, hidden };

    struct MicListCase
    {
        const char* description;
        int cabinetId;
        juce::StringArray installed;
        bool usesDefaultArchive;
        juce::StringArray normal, greyed;   // every other microphone is hidden
    };

    // An ideal height of 0 means the item is hidden; otherwise the item is painted unticked and
    // unhighlighted, and grey and light grey pixels are counted with tolerance 6, with a tie
    // counting as normal.
    Shown shownAs (ComboButtonMicLookAndFeel& look, const juce::String& microphone)
    {
        int width = 80, height = 16;
        look.getIdealPopupMenuItemSize (microphone, false, 16, width, height);

        if (height == 0)
            return Shown::hidden;

        const auto image = paintPopupItem (look, microphone, 80, 16, false, false);
        const auto normal = countPixelsNear (image, image.getBounds(), grey, 6);
        const auto greyed = countPixelsNear (image, image.getBounds(), lightGrey, 6);
        return greyed > normal ? Shown::greyed : Shown::normal;
    }
}

TEST (MicrophoneSelectorLook, ItemHeightsAndColoursFollowTheSlotsCabinet)
{
    // With its own archive a cabinet lists only its installed microphones; on the shared archive
    // it also greys a cabinet-specific set. A microphone installed outside that set (FH on 19, 906
    // on 24) is greyed, and IDs that name no cabinet hide everything.
    const MicListCase cases[] = {
        { "own archive lists its microphones only", 1, { "57", "122" }, false, { "57", "122" }, {} },
        { "own archive with nothing installed", 5, {}, false, {}, {} },
        { "ID 12 on the shared archive", 12, { "421M", "FH" }, true,
          { "421M", "FH" }, { "57", "87", "122", "160", "184", "421V", "441", "545D", "906", "VR2" } },
        { "ID 19 on the shared archive, FH missing", 19, { "57", "VR2" }, true,
          { "57", "VR2" }, { "87", "122", "160", "184", "421M", "421V", "441", "545D", "906" } },
        { "ID 19 on the shared archive, FH installed", 19, { "57", "VR2", "FH" }, true,
          { "57", "VR2" }, { "87", "122", "160", "184", "421M", "421V", "441", "545D", "906", "FH" } },
        { "ID 24 with only 160 and 545D", 24, { "160", "545D" }, true,
          { "160", "545D" }, { "57", "122", "421V", "441" } },
        { "ID 24 with 906 installed too", 24, { "160", "545D", "906" }, true,
          { "160", "545D" }, { "57", "122", "421V", "441", "906" } },
        { "no cabinet selected yet", -1, {}, false, {}, {} },
        { "cabinet ID 0", 0, {}, false, {}, {} },
        { "cabinet ID past the table", 36, {}, false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const Catalogue catalogue (c.cabinetId, c.installed, c.usesDefaultArchive);
        // The look keeps the address of selectedCabinet, so the int must live as long as the look.
        int selectedCabinet = c.cabinetId;
        ComboButtonMicLookAndFeel look (&selectedCabinet, &catalogue.microphoneAvailable, &catalogue.cabinetUsesDefaultArchive);

        for (const auto& microphone : microphones)
        {
            SCOPED_TRACE (microphone);
            const auto expected = c.normal.contains (microphone) ? Shown::normal
                                : c.greyed.contains (microphone) ? Shown::greyed
                                                                 : Shown::hidden;
            EXPECT_EQ (shownAs (look, microphone), expected);
        }
    }
}

TEST (MicrophoneSelectorLook, TickedItemIsOrangeWhateverTheRules)
{
    // Cabinet 24 has 160 installed and shows 57 greyed; both must paint orange when ticked, with
    // no light grey at all.
    const Catalogue catalogue (24, { "160", "545D" }, true);
    int selectedCabinet = 24;
    ComboButtonMicLookAndFeel look (&selectedCabinet, &catalogue.microphoneAvailable, &catalogue.cabinetUsesDefaultArchive);

    for (const auto& microphone : { "160", "57" })
    {
        const auto image = paintPopupItem (look, microphone, 80, 16, false, true);
        EXPECT_GT (countPixelsNear (image, image.getBounds(), orange, 6), 5) << microphone;
        EXPECT_EQ (countPixelsNear (image, image.getBounds(), lightGrey, 6), 0) << microphone;
    }
}

TEST (MicrophoneSelectorLook, ReopeningAfterACabinetChangeAppliesTheNewCabinetsRules)
{
    // Row 11, cabinet ID 12, is edited directly to give it one installed microphone and the shared
    // archive, beside cabinet 3's own-archive row.
    Catalogue catalogue (3, { "87" }, false);
    catalogue.microphoneAvailable.getReference (11).set (5, true);
    catalogue.cabinetUsesDefaultArchive.set (11, true);

    int selectedCabinet = 3;
    ComboButtonMicLookAndFeel look (&selectedCabinet, &catalogue.microphoneAvailable, &catalogue.cabinetUsesDefaultArchive);

    EXPECT_EQ (shownAs (look, "87"), Shown::normal);
    EXPECT_EQ (shownAs (look, "FH"), Shown::hidden);

    // Only the int changes; the same look must apply cabinet 12's rules on the next query.
    selectedCabinet = 12;
    EXPECT_EQ (shownAs (look, "87"), Shown::greyed);
    EXPECT_EQ (shownAs (look, "FH"), Shown::normal);
}

TEST (MicrophoneSelectorLook, TextThatIsNoMicrophoneNeverIndexesTheTable)
{
    const Catalogue catalogue (1, { "57" }, false);
    int selectedCabinet = 1;
    ComboButtonMicLookAndFeel look (&selectedCabinet, &catalogue.microphoneAvailable, &catalogue.cabinetUsesDefaultArchive);
    // With null tables the look must still answer, and texts that match no microphone name
    // exactly, including lower-case fh, are hidden with or without tables.
    ComboButtonMicLookAndFeel withoutTables (&selectedCabinet, nullptr, nullptr);

    for (const auto& text : { "", "58", "fh" })
    {
        EXPECT_TRUE (look.isHidden (text)) << text;
        EXPECT_TRUE (withoutTables.isHidden (text)) << text;
    }
}

//==============================================================================
namespace
{
    struct MicrophoneSelectorFixture : public ::testing::Test
    {
        PluginAudioProcessor processor;
        juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();
        // Cabinet 1 has its own archive with 57, 87 and FH installed, which the popup test reads
        // from row 0.
        Catalogue catalogue { 1, { "57", "87", "FH" }, false };
        int selectedCabinet = 1;

        // The selector keeps pointers to the fixture's int and tables, so each selector must be
        // destroyed before the fixture.
        std::unique_ptr<ComboButtonMic> makeSelector (const juce::String& id)
        {
            return std::make_unique<ComboButtonMic> (processor, tree, id, &selectedCabinet,
                                                     &catalogue.microphoneAvailable,
                                                     &catalogue.cabinetUsesDefaultArchive);
        }
    };
}

TEST_F (MicrophoneSelectorFixture, ListsTheTwelveMicrophonesWithIdIndexPlusOne)
{
    auto selector = makeSelector ("microphones1");
    ASSERT_EQ (selector->comboBox.getNumItems(), 12);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (selector->comboBox.getItemId (i), i + 1);
        EXPECT_EQ (selector->comboBox.getItemText (i), microphones[i]);
    }
}

TEST_F (MicrophoneSelectorFixture, HostWriteOfEveryMicrophoneSelectsItAndAPickWritesIt)
{
    auto selector = makeSelector ("microphones2");
    auto* parameter = tree.getParameter ("microphones2");

    for (int index = 0; index < 12; ++index)
    {
        SCOPED_TRACE (index);
        // Each host write is a real change, since the previous pick left index + 4; the pick of
        // (index + 5) % 12 must then come back as that index, for example index 9 picks 2 through
        // ID 3.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        EXPECT_EQ (selector->comboBox.getSelectedId(), index + 1);

        const auto other = (index + 5) % 12;
        selector->comboBox.setSelectedId (other + 1, juce::sendNotificationSync);
        EXPECT_EQ (juce::roundToInt (tree.getRawParameterValue ("microphones2")->load()), other);
    }
}

TEST_F (MicrophoneSelectorFixture, MissingMicrophonesAreSliversOfTheRealPopup)
{
    auto selector = makeSelector ("microphones1");
    selector->setSize (56, 19);
    auto& look = selector->comboBox.getLookAndFeel();

    tolerateXErrors();
    selector->comboBox.showPopup();
    // Waits until the root popup using this look is on the desktop.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).size() == 1; }));
    auto* menu = findDesktopWindowsWithLook (look).getFirst();

    for (const auto& microphone : microphones)
    {
        auto* item = findMenuItem (*menu, microphone);
        ASSERT_NE (item, nullptr) << microphone;

        // Installed microphones get full-height items; missing ones stay in the real popup as
        // items one pixel high.
        if (catalogue.microphoneAvailable[0][microphones.indexOf (microphone)])
            EXPECT_GT (item->getHeight(), 10) << microphone;
        else
            EXPECT_EQ (item->getHeight(), 1) << microphone;
    }

    closeAllMenus (look);
}

TEST_F (MicrophoneSelectorFixture, DestructionReleasesTheLookBeforeItGoes)
{
    // As with the cabinet selector, destroying a painted selector must fire no JUCE assertion
    // about its look.
    CapturedJuceAssertions assertions;
    {
        auto selector = makeSelector ("microphones1");
        selector->setSize (56, 19);
        juce::Image image (juce::Image::ARGB, 56, 19, true);
        juce::Graphics g (image);
        selector->paintEntireComponent (g, false);
    }
    EXPECT_FALSE (assertions.anyFired()) << assertions.text();
}
