#include "editor/widgets/SelectorFont.h"

#include "resources/EmbeddedTypeface.h"

namespace
{
    // Every selector on screen asks for the face on each paint; opening the TrueType bytes once
    // keeps that cheap. The face is opened on its own, without JUCE's scan of the system's fonts,
    // which would otherwise run on the editor's first paint. The holder goes with JUCE's other
    // shut-down objects.
    struct SelectorTypefaceHolder final : private juce::DeletedAtShutdown
    {
        SelectorTypefaceHolder()
            : typeface (EmbeddedTypeface::create (EmbeddedResources::Font::selectorFont))
        {
        }

        ~SelectorTypefaceHolder() override
        {
            clearSingletonInstance();
        }

        juce::Typeface::Ptr typeface;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SelectorTypefaceHolder)
    };

    JUCE_IMPLEMENT_SINGLETON (SelectorTypefaceHolder)
}

juce::Typeface::Ptr SelectorFont::getTypeface()
{
    // An editor may be built on another thread holding the message manager's lock (JUCE's VST3
    // client on Linux does), which serialises it with the message thread just as well.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return SelectorTypefaceHolder::getInstance()->typeface;
}

juce::Font SelectorFont::make (float height)
{
    auto typeface = getTypeface();
    juce::Font font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    font.setHeight (height);
    return font;
}
