#include "library/CataloguedCabinet.h"

namespace
{
    /** FNV-1a over the microphones' offsets and tokens. Every token ends with a 0 byte, which no
        token holds, so that no two lists of tokens give the same bytes. */
    struct Digest
    {
        juce::uint64 value = 14695981039346656037ull;

        void add (const void* data, size_t numBytes) noexcept
        {
            for (size_t i = 0; i < numBytes; ++i)
            {
                value ^= static_cast<const juce::uint8*> (data)[i];
                value *= 1099511628211ull;
            }
        }

        void addOffset (int offset) noexcept
        {
            const auto bytes = juce::ByteOrder::swapIfBigEndian ((juce::uint32) offset);
            add (&bytes, sizeof (bytes));
        }

        void addToken (const juce::String& token) noexcept
        {
            add (token.toRawUTF8(), token.getNumBytesAsUTF8() + 1);
        }
    };
}

CataloguedCabinet CataloguedCabinet::of (const ScannedCabinet& walked)
{
    using namespace CabinetTables;

    Digest hash;
    const juce::String noToken;

    for (const auto& mic : walked.microphones)
    {
        hash.addOffset (mic.available ? mic.entryOffset : 0);

        for (int t = 0; t < numPositions; ++t)
            hash.addToken (mic.available ? mic.tokens[(size_t) t] : noToken);
    }

    return { walked.index, walked.usesDefaultArchive, hash.value };
}
