#include "menubar/LabelLookAndFeel.h"
#include "resources/EmbeddedResources.h"

namespace kestrine
{
juce::Font getMenuTypeface()
{
    // A function-local static is made once even when two threads arrive together.
    static const juce::Typeface::Ptr typeface = []
    {
        const auto font = EmbeddedResources::get (EmbeddedResources::Font::segmentDisplayFont);
        return font.data != nullptr ? juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size)
                                    : juce::Typeface::Ptr();
    }();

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
