/*
 * Builds a token-to-position map once from IrLibraryData::tokenPairs; an unknown token gives empty
 * text.
 */
#include "library/CiphManager.h"
#include "library/IrLibraryData.h"

CiphManager::CiphManager()
{
    for (const auto& pair : IrLibraryData::tokenPairs)
        tokenToPosition.emplace (pair.token, pair.positionId);
}

CiphManager::~CiphManager() = default;

juce::String CiphManager::positionForToken (const juce::String& token) const
{
    auto found = tokenToPosition.find (token);
    return found != tokenToPosition.end() ? found->second : juce::String();
}
