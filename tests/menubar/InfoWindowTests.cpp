#include "menubar/InfoWindow.h"
#include "menubar/ProductVersion.h"

#include <gtest/gtest.h>

namespace
{
    /** The component painted over the window's black ground. */
    juce::Image snapshot (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** The pixels inside the area where the two pictures differ, and whether all of them lie inside it. */
    std::pair<int, bool> differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int inside = 0;
        bool onlyInside = true;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    if (area.contains (x, y))
                        ++inside;
                    else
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

    for (const auto position : { juce::Point<int> (353, 88), juce::Point<int>() })
    {
        window.versionTextPosition = position;
        const auto drawn = snapshot (window);
        const auto [inside, onlyInside] = differences (drawn, pictureOnly, { position.x, position.y, 50, 50 });

        EXPECT_GT (inside, 0) << position.toString();
        EXPECT_TRUE (onlyInside) << position.toString();
    }
}

TEST (InfoWindowTest, TheCloseButtonRunsOnCloseOnce)
{
    auto window = std::make_unique<InfoWindow> ("Info");
    int closes = 0;
    window->onClose = [&] { ++closes; window.reset(); };

    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (window, nullptr);
}
