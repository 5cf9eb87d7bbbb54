// One deciphered archive entry, through the entry decoder. An Ogg entry goes through a second time
// with the checksum of every page set right: a mutation almost never leaves a page's checksum
// matching, and the check refuses any page whose checksum fails, so without this the rest of the
// page walk, and JUCE's reader behind it, would hardly be reached.
#include "common/OggStreams.h"
#include "library/IrEntryReader.h"

#include <cstddef>
#include <cstdint>

namespace
{
    // The whole pages that follow one another from the first byte with their checksums set as
    // libogg sets them, and whatever follows them as it was. False when the bytes begin with no
    // whole page.
    bool setOggChecksums (juce::MemoryBlock& bytes)
    {
        const auto pages = OggStreams::pagesOf (bytes);

        if (pages.empty())
            return false;

        juce::MemoryBlock withChecksums;
        size_t pageBytes = 0;

        for (const auto& page : pages)
        {
            withChecksums.append (OggStreams::withChecksum (page).getData(), page.getSize());
            pageBytes += page.getSize();
        }

        withChecksums.append (static_cast<const char*> (bytes.getData()) + pageBytes, bytes.getSize() - pageBytes);
        bytes = std::move (withChecksums);
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryBlock bytes (data, size);
    juce::AudioBuffer<float> buffer;
    IrEntryReader::decode (bytes, buffer, 9644);

    if (setOggChecksums (bytes))
        IrEntryReader::decode (bytes, buffer, 9644);

    return 0;
}
