#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

//==============================================================================
/** The entry-token table: the 11-character token of an archive entry to the microphone position
    (positionId) it holds. Filled once by the constructor and read-only afterwards, so any thread
    may look up.
*/
class CiphManager : public juce::Component
{
public:
    CiphManager();
    ~CiphManager() override;

    /** The position a token names, or the empty text for an unknown token. Never inserts. */
    juce::String positionForToken (const juce::String& token) const;

    std::unordered_map<juce::String, juce::String> tokenToPosition;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CiphManager)
};
