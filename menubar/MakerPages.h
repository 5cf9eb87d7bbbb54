#pragma once

#include <juce_core/juce_core.h>

namespace kestrine
{
/** The maker's web pages that the menu bar opens (through UrlOpener). The host is a placeholder
    inside the top-level domain reserved for examples until the maker has pages of its own: an
    address that anybody could register would send users to whoever holds it. Any thread.
*/
namespace MakerPages
{
    inline juce::URL homePage()    { return juce::URL ("https://www.kestrine.example/"); }
    inline juce::URL manualsPage() { return homePage().getChildURL ("pages/plug-in-manuals"); }
}
} // namespace kestrine
