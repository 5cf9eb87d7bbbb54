/*
 * Checks the information window's drawing, closing and credits. snapshot paints a component over
 * black, and differences counts the pixels that changed inside an area while noting any change
 * outside both that area and the credits area. Each drawing test compares the whole window with
 * its content component alone. What remains is what the window draws on top: the version text at
 * versionTextPosition and the typeface credits.
 */
#include "menubar/InfoWindow.h"
#include "menubar/ProductVersion.h"

#include <gtest/gtest.h>

namespace
{
    /** The component painted over the window's black ground. */
    juce::Image snapshot (juce::Component& c)
    {
        // The true argument clears the image; filling it black stands for the window's ground
        // under any transparent parts of the picture.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** The pixels inside the area where the two pictures differ, and whether all of them lie inside
        it (the credits' area, which the window always writes, aside).
    */
    std::pair<int, bool> differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // Both images must be the same size, since the loops walk a's dimensions. A change inside
        // the credits area counts against onlyInside only when area also covers it, and then it
        // counts as inside.
        int inside = 0;
        bool onlyInside = true;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    if (area.contains (x, y))
                        ++inside;
                    else if (! InfoWindow::getCreditsArea().contains (x, y))
                        onlyInside = false;
                }

        return { inside, onlyInside };
    }
}

TEST (InfoWindowTest, ThePageShowsAtFourTenthsWithTheVersionOverIt)
{
    EXPECT_EQ (kestrine::getProductVersion(), "1.5.1");

    InfoWindow window ("Info");
    ASSERT_NE (window.getContentComponent(), nullptr);
    EXPECT_EQ (window.getContentComponent()->getWidth(), 436);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 540);
    EXPECT_FALSE (window.isVisible());

    const auto pictureOnly = snapshot (*window.getContentComponent());

    // The second position, the origin, shows that the text follows versionTextPosition. The
    // 50-pixel box from (353, 88) spans columns 353 to 402 and rows 88 to 137.
    for (const auto position : { juce::Point<int> (353, 88), juce::Point<int>() })
    {
        window.versionTextPosition = position;
        const auto drawn = snapshot (window);
        const auto [inside, onlyInside] = differences (drawn, pictureOnly, { position.x, position.y, 50, 50 });

        EXPECT_GT (inside, 0) << position.toString();
        EXPECT_TRUE (onlyInside) << position.toString();
    }
}

TEST (InfoWindowTest, TheVersionSitsOnThePicturesCaptionLine)
{
    InfoWindow window ("Info");
    window.versionTextPosition = { 353, 88 };
    const auto pictureOnly = snapshot (*window.getContentComponent());
    const auto drawn = snapshot (window);

    // The rows that hold the picture's "VERSION" caption, left of the number in the page's title
    // well, and those that hold the number the window draws.
    juce::Range<int> captionRows, versionRows;

    // Rows 60 to 139 are searched. Bright caption pixels are sought in columns 230 to 349, and
    // changes from the version text in columns 353 to 402.
    for (int y = 60; y < 140; ++y)
    {
        for (int x = 230; x < 350; ++x)
            if (pictureOnly.getPixelAt (x, y).getBrightness() > 0.3f)
                captionRows = captionRows.isEmpty() ? juce::Range<int> (y, y + 1) : captionRows.getUnionWith (y);

        for (int x = 353; x < 403; ++x)
            if (drawn.getPixelAt (x, y) != pictureOnly.getPixelAt (x, y))
                versionRows = versionRows.isEmpty() ? juce::Range<int> (y, y + 1) : versionRows.getUnionWith (y);
    }

    ASSERT_FALSE (captionRows.isEmpty());
    ASSERT_FALSE (versionRows.isEmpty());
    // Start plus end is twice a band's middle, so a tolerance of 4 lets the two middles differ by
    // up to 2 rows.
    EXPECT_NEAR (captionRows.getStart() + captionRows.getEnd(), versionRows.getStart() + versionRows.getEnd(), 4)
        << "caption rows " << captionRows.getStart() << ".." << captionRows.getEnd()
        << ", version rows " << versionRows.getStart() << ".." << versionRows.getEnd();
}

TEST (InfoWindowTest, TheCloseButtonRunsOnCloseOnce)
{
    auto window = std::make_unique<InfoWindow> ("Info");
    int closes = 0;
    // onClose deletes the window itself. A count of 1 and a null pointer show that the press
    // finished with its window deleted inside the callback.
    window->onClose = [&] { ++closes; window.reset(); };

    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (window, nullptr);
}

TEST (InfoWindowTest, TheCreditsNameEveryTypefaceWithItsLicence)
{
    struct Case { const char* typeface; const char* licence; };

    const Case cases[] =
    {
        { "DSEG", "SIL Open Font License 1.1" },
        { "OSP-DIN", "SIL Open Font License 1.1" },
        { "Roboto Condensed", "Apache License 2.0" },
    };

    const auto credits = InfoWindow::getTypefaceCredits();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typeface);
        int found = -1;

        // found keeps the last credit line that names the typeface, and the licence must appear in
        // that same line.
        for (int i = 0; i < credits.size(); ++i)
            if (credits[i].contains (c.typeface))
                found = i;

        ASSERT_GE (found, 0) << credits.joinIntoString (" / ");
        EXPECT_TRUE (credits[found].contains (c.licence)) << credits[found];
    }
}

TEST (InfoWindowTest, TheWindowWritesTheCreditsOnABlankPartOfThePage)
{
    InfoWindow window ("Info");
    window.versionTextPosition = { 353, 88 };
    const auto pictureOnly = snapshot (*window.getContentComponent());
    const auto drawn = snapshot (window);
    const auto area = InfoWindow::getCreditsArea();

    ASSERT_TRUE (window.getLocalBounds().contains (area));

    // The page leaves the area plain, so nothing of its own shows through the credits.
    float darkest = 1.0f, brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto b = pictureOnly.getPixelAt (x, y).getBrightness();
            darkest = juce::jmin (darkest, b);
            brightest = juce::jmax (brightest, b);
        }

    // A brightness spread under 0.05 means the picture is nearly uniform there.
    EXPECT_LT (brightest - darkest, 0.05f);

    // The window writes there.
    EXPECT_GT (differences (drawn, pictureOnly, area).first, 0);
}
