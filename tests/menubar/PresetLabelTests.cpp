/*
 * Tests the preset display and its number text. The display can be filled by typing into the name
 * label's editor through typeAndCommit, or by setting its fields directly. Painting is checked by
 * rendering the display into images and scanning pixels against the near-black ground colour
 * 0xff0e0e0e. The checks cover number formatting, the name filter and length limit, listener
 * reports, the editing mode, the default look, the shared face, and whether the number's ink stays
 * clear of the name.
 */
#include "menubar/LabelLookAndFeel.h"
#include "menubar/PresetLabel.h"
#include "menubar/PresetNumber.h"

#include <gtest/gtest.h>

// The number is padded to at least two digits, and a one-based number is shown one higher: 9 gives
// "09." zero-based and "10." one-based, while 99 one-based needs three digits, "100.".
TEST (PresetNumberTest, NumbersTakeTwoDigitsAndADot)
{
    struct Case { int number; bool zeroBased; const char* text; };

    const Case cases[] =
    {
        { 0, true, "00." }, { 0, false, "01." }, { 9, true, "09." }, { 9, false, "10." },
        { 12, true, "12." }, { 99, false, "100." }, { 123, true, "123." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kestrine::formatPresetNumber (c.number, c.zeroBased), c.text) << c.number << " " << c.zeroBased;
}

//==============================================================================
namespace
{
    struct EditRecorder : kestrine::Label::Listener
    {
        // Each report is appended in order, so a test can count how many times each listener was
        // told and with what.
        void labelTextEdited (int number, juce::String name) override { calls.push_back ({ number, name }); }
        std::vector<std::pair<int, juce::String>> calls;
    };

    /** Opens the name editor, types the text as the user would (paste or keys alike) and commits. */
    juce::String typeAndCommit (kestrine::Label& display, const juce::String& typed)
    {
        // showEditor creates the label's TextEditor; if none opens, the sentinel "<no editor>"
        // makes the comparison fail visibly rather than dereferencing null.
        display.nameLabel.showEditor();
        auto* editor = display.nameLabel.getCurrentTextEditor();

        if (editor == nullptr)
            return "<no editor>";

        // Selecting everything first makes the typed text replace the current name, and
        // insertTextAtCaret passes it through the editor's input filter as a key press or paste
        // would.
        editor->selectAll();
        editor->insertTextAtCaret (typed);
        // The editor's text is read before hideEditor, because hiding removes the editor; it shows
        // what the filter let in, apart from what the display then stores.
        const auto inEditor = editor->getText();
        // Passing false commits the edit instead of discarding it, which is what lets the display
        // react to the new text.
        display.nameLabel.hideEditor (false);
        return inEditor;
    }
}

TEST (PresetLabelTest, NamesKeepTwentyCharactersOfTheAllowedSet)
{
    struct Case { const char* typed; const char* kept; };

    // Spaces, hyphens, underscores and dots are dropped, both cases of W are refused, the
    // non-ASCII é is removed, and a 25-letter name is cut after its twentieth character.
    const Case cases[] =
    {
        { "Crunch", "Crunch" },
        { "Lead 2", "Lead2" },
        { "a-b_c.d", "abcd" },
        { "Wow", "o" },                      // no "W", no "w"
        { "caf\xc3\xa9", "caf" },            // an accented letter
        { "abcdefghijklmnopqrstuvxyz", "abcdefghijklmnopqrst" },
        { "12345678901234567890X", "12345678901234567890" },
    };

    for (const auto& c : cases)
    {
        kestrine::Label display;
        display.setBounds (0, 0, 608, 40);
        EXPECT_EQ (typeAndCommit (display, juce::String::fromUTF8 (c.typed)), juce::String (c.kept)) << c.typed;
        // The stored name must equal the filtered text, so filtering happens before the display
        // records the name.
        EXPECT_EQ (display.presetName, juce::String (c.kept)) << c.typed;
    }
}

TEST (PresetLabelTest, AChangedNameIsReportedOnceWithTheNumber)
{
    kestrine::Label display;
    EditRecorder first, second;
    display.addListener (&first);
    display.addListener (&second);
    display.addListener (&first);   // a listener already present is not added again

    display.presetNumber = 7;
    display.presetName = "Old";
    display.nameLabel.setText ("Old", juce::dontSendNotification);

    // Committing the unchanged "Old" must report nothing: only a name that differs from the stored
    // one is passed on.
    typeAndCommit (display, "Old");
    EXPECT_TRUE (first.calls.empty());

    typeAndCommit (display, "Fresh");
    ASSERT_EQ (first.calls.size(), 1u);
    ASSERT_EQ (second.calls.size(), 1u);
    EXPECT_EQ (first.calls[0].first, 7);
    EXPECT_EQ (first.calls[0].second, "Fresh");
    // The report carries the number 7, and the edit leaves the display's number as it was.
    EXPECT_EQ (display.presetNumber, 7);
}

TEST (PresetLabelTest, OnlyADoubleClickEdits)
{
    kestrine::Label display;
    EXPECT_FALSE (display.nameLabel.isEditableOnSingleClick());
    EXPECT_TRUE (display.nameLabel.isEditableOnDoubleClick());
    // Losing focus keeps what was typed rather than throwing it away.
    EXPECT_FALSE (display.nameLabel.doesLossOfFocusDiscardChanges());
}

TEST (PresetLabelTest, AFreshDisplayShowsOneAndNoName)
{
    kestrine::Label display;
    display.setBounds (0, 0, 608, 40);

    // A fresh display holds number 0 counted from one, so it reads "01.".
    EXPECT_EQ (kestrine::formatPresetNumber (display.presetNumber, display.numberZeroBased), "01.");
    EXPECT_TRUE (display.nameLabel.getText().isEmpty());
    // The name label begins 49 pixels in, leaving the columns to its left for the number.
    EXPECT_EQ (display.nameLabel.getBounds(), juce::Rectangle<int> (49, 0, 608, 40));

    // The number is drawn in red over the near-black ground.
    juce::Image image (juce::Image::ARGB, 608, 40, true);
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
    }

    bool anyRed = false;

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 49; ++x)
            anyRed = anyRed || image.getPixelAt (x, y).getRed() > 200;

    EXPECT_TRUE (anyRed);
    // A pixel near the right edge, past any text, must be exactly the ground colour.
    EXPECT_EQ (image.getPixelAt (600, 1), juce::Colour (0xff0e0e0e));
}

TEST (PresetLabelTest, TheSegmentFaceIsSharedAndSizedByItsUser)
{
    kestrine::LabelLookAndFeel look;
    juce::Label any;

    // Labels and popup menus share a 30-pixel face, and the two equal typeface pointers show the
    // face is one shared instance rather than one per call.
    EXPECT_EQ (look.getLabelFont (any).getHeight(), 30.0f);
    EXPECT_EQ (look.getPopupMenuFont().getHeight(), 30.0f);
    EXPECT_EQ (kestrine::getMenuTypeface().getTypefacePtr(), kestrine::getMenuTypeface().getTypefacePtr());
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
}

//==============================================================================
namespace
{
    /** The columns in which a painted display differs from its ground, as [first, last + 1). */
    juce::Range<int> inkedColumns (const juce::Image& image)
    {
        // Each row is read as 32-bit native ARGB words, so the ground is converted to the same
        // form and every pixel is compared in one step.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const auto ground = juce::Colour (0xff0e0e0e).getPixelARGB().getNativeARGB();
        juce::Range<int> columns;

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* row = reinterpret_cast<const juce::uint32*> (pixels.getLinePointer (y));

            // The range widens to cover each column holding any pixel unlike the ground; ink at x
            // 3 and x 10 gives [3, 11), and a plain image gives an empty range.
            for (int x = 0; x < pixels.width; ++x)
                if (row[x] != ground)
                    columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (x);
        }

        return columns;
    }

    juce::Image paintDisplay (kestrine::Label& display)
    {
        // The image starts uncleared, so the scan relies on the display painting its whole area
        // itself.
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), false);
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        return image;
    }
}

TEST (PresetLabelTest, TheNumberStaysInTheLeftEighthClearOfTheName)
{
    kestrine::Label display;
    display.setBounds (0, 0, 608, 40);
    const auto nameStart = display.nameLabel.getX();
    ASSERT_EQ (nameStart, 49);

    // The name as painted alone: it never starts left of its label.
    display.nameLabel.setText ("VAntrEL", juce::dontSendNotification);
    // The name is painted alone over the ground, shifted to its own position, to find the first
    // column its glyphs actually reach.
    juce::Image nameOnly (juce::Image::ARGB, 608, 40, true);
    {
        juce::Graphics g (nameOnly);
        g.fillAll (juce::Colour (0xff0e0e0e));
        g.setOrigin (display.nameLabel.getPosition());
        display.nameLabel.paintEntireComponent (g, true);
    }

    const auto nameColumns = inkedColumns (nameOnly);
    ASSERT_FALSE (nameColumns.isEmpty());
    ASSERT_GE (nameColumns.getStart(), nameStart);

    // Clearing the name leaves only the number as ink in the scans below.
    display.nameLabel.setText ({}, juce::dontSendNotification);

    // Every text from "00." to "999." (counted from one, the same texts shifted by one).
    display.numberZeroBased = true;

    // Zero-based numbers 0 to 999 produce every text from "00." to "999."; for each, the number's
    // last inked column must come before x 49 and before the name's first inked column.
    for (int number = 0; number <= 999; ++number)
    {
        display.presetNumber = number;
        const auto text = kestrine::formatPresetNumber (number, true);
        const auto numberColumns = inkedColumns (paintDisplay (display));

        ASSERT_FALSE (numberColumns.isEmpty()) << text;
        ASSERT_LT (numberColumns.getEnd(), nameStart) << text;
        ASSERT_LT (numberColumns.getEnd(), nameColumns.getStart()) << text;
    }
}
