#include "menubar/LabelLookAndFeel.h"
#include "resources/EmbeddedTypeface.h"

namespace kestrine
{
juce::Font getMenuTypeface()
{
    // A function-local static is made once even when two threads arrive together. The face is
    // opened on its own, without JUCE's scan of the system's fonts on the editor's first paint.
    static const juce::Typeface::Ptr typeface = EmbeddedTypeface::create (EmbeddedResources::Font::segmentDisplayFont);

    return typeface != nullptr ? juce::Font (typeface) : juce::Font();
}

LabelLookAndFeel::LabelLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
}

juce::Font LabelLookAndFeel::getLabelFont (juce::Label&)
{
    return getMenuTypeface().withHeight (fontHeight);
}

juce::Font LabelLookAndFeel::getPopupMenuFont()
{
    return getMenuTypeface().withHeight (fontHeight);
}
} // namespace kestrine
