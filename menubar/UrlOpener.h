#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestrine
{
/** Opens a web page in the user's browser. Every page the program shows (the maker's home and
    manuals pages, the download page, the partner shop) goes through here, so that tests can put a
    recorder in place of the browser. Message thread.
*/
struct UrlOpener
{
    using Function = std::function<void (const juce::URL&)>;

    /** Opens the page with the current opener (the default browser unless a test replaced it). */
    static void open (const juce::URL& url);

    /** Puts an opener in place for as long as this object lives, then restores the one before. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Function replacement);
        ~ScopedOverride();

    private:
        Function previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    static Function& current();
};
} // namespace kestrine
