#pragma once

#include <juce_core/juce_core.h>

namespace kestrine
{
/** The maker's web pages that the menu bar opens (through UrlOpener). Any thread. */
namespace MakerPages
{
    inline juce::URL homePage()    { return juce::URL ("https://www.kestrine.com/"); }
    inline juce::URL manualsPage() { return homePage().getChildURL ("pages/plug-in-manuals"); }
}
} // namespace kestrine
