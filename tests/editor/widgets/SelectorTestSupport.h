#pragma once

#include "common/PendingMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <sstream>

/** Lets refused X requests pass, as JUCE's own handler does inside a JUCE application (a test
    program keeps Xlib's default handler, which ends the process). Call before opening a pop-up.
*/
void tolerateXErrors();

//==============================================================================
/** Collects what JUCE writes to the standard error stream while it lives: JUCE's debug assertions
    (the look-and-feel one among them) only log, so a test reads the log to see that none fired.
*/
class CapturedJuceAssertions
{
public:
    CapturedJuceAssertions() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CapturedJuceAssertions() { std::cerr.rdbuf (previous); }

    bool anyFired() const { return captured.str().find ("JUCE Assertion failure") != std::string::npos; }
    std::string text() const { return captured.str(); }

private:
    std::stringstream captured;
    std::streambuf* previous;
};

/** Runs the message loop in short slices until the condition holds or a generous bound has passed
    (about ten seconds, as dispatchUntil's: a pop-up's window waits for the X server, which all test
    groups share in CI); returns the condition. Used for JUCE's asynchronous notifications, never
    to time anything.
*/
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int maxSlices = 2000)
{
    return dispatchUntil (condition, maxSlices, 5);
}

/** Runs the message loop for a few slices, for checking that nothing more arrives. */
inline void pumpMessagesFor (int slices)
{
    for (int i = 0; i < slices; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The desktop windows (pop-up menus among them) drawn with a look-and-feel. */
inline juce::Array<juce::Component*> findDesktopWindowsWithLook (juce::LookAndFeel& look)
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && &window->getLookAndFeel() == &look)
            windows.add (window);

    return windows;
}

/** The child of a pop-up window whose accessible title is the text (a menu item). */
inline juce::Component* findMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;

    return nullptr;
}

/** Closes every open pop-up and lets JUCE delete the windows. */
inline void closeAllMenus (juce::LookAndFeel& look)
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).isEmpty(); });
}

/** Draws one pop-up item with a look into a transparent image of the item's size. */
inline juce::Image paintPopupItem (juce::LookAndFeel& look, const juce::String& text, int width, int height,
                                   bool isHighlighted, bool isTicked, bool hasSubMenu = false)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, isHighlighted, isTicked, hasSubMenu,
                            text, {}, nullptr, nullptr);
    return image;
}

/** How many pixels of an area are close to a colour (text is anti-aliased, so only its solid
    cores match).
*/
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            if (c.getAlpha() > 200
                && std::abs (c.getRed() - colour.getRed()) <= tolerance
                && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    }

    return count;
}

/** The number of pixels of an area that are not fully transparent. */
inline int countOpaquePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 0)
                ++count;

    return count;
}
