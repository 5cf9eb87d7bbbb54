#pragma once

/** Data of the impulse-response library's format: the default cipher key and the 117 entry tokens,
    each paired with the microphone position it names, in the order CiphManager inserts them.
*/
namespace IrLibraryData
{
    inline constexpr int cipherKeyLength = 1024;
    inline constexpr int numTokenPairs = 117;
    inline constexpr int tokenLength = 11;

    struct TokenPair
    {
        const char* token;
        const char* positionId;
    };

    extern const char* const defaultCipherKey;
    extern const TokenPair tokenPairs[numTokenPairs];
}
