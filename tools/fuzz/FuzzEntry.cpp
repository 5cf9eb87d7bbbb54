// One deciphered archive entry, through the entry decoder. An Ogg entry goes through a second time
// with the checksum of every page set right: a mutation almost never leaves a page's checksum
// matching, and the check refuses any page whose checksum fails, so without this the rest of the
// page walk, and JUCE's reader behind it, would hardly be reached.
#include "library/IrEntryReader.h"

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
    // The checksums of the whole pages that follow one another from the first byte, as libogg
    // computes them. False when the bytes begin with no whole page.
    bool setOggChecksums (juce::MemoryBlock& bytes)
    {
        auto* d = static_cast<unsigned char*> (bytes.getData());
        const auto size = bytes.getSize();
        bool any = false;

        for (size_t pos = 0; pos + 27 <= size && std::memcmp (d + pos, "OggS", 4) == 0;)
        {
            const size_t header = 27 + (size_t) d[pos + 26];

            if (header > size - pos)
                break;

            size_t body = 0;

            for (size_t i = 27; i < header; ++i)
                body += d[pos + i];

            if (body > size - pos - header)
                break;

            ogg_page page { d + pos, (long) header, d + pos + header, (long) body };
            ogg_page_checksum_set (&page);
            any = true;
            pos += header + body;
        }

        return any;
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
