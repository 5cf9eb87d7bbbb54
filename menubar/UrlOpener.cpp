/*
 * Holds one opener function for the whole process, the default browser at first; open calls it,
 * and a ScopedOverride swaps it in and puts back the one before.
 */
#include "menubar/UrlOpener.h"

namespace kestrine
{
UrlOpener::Function& UrlOpener::current()
{
    // Made on the first call and kept for the process, so every open and override reaches this one
    // object.
    static Function opener = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return opener;
}

void UrlOpener::open (const juce::URL& url)
{
    // An empty opener, which an override may put in place, opens nothing.
    if (auto& opener = current())
        opener (url);
}

UrlOpener::ScopedOverride::ScopedOverride (Function replacement)
    : previous (std::exchange (current(), std::move (replacement)))
{
}

UrlOpener::ScopedOverride::~ScopedOverride()
{
    current() = std::move (previous);
}
} // namespace kestrine
