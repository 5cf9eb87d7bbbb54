// An archive's central directory, through the entry-name reader.
#include "library/ZipEntryNames.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    ZipEntryNames names (in);

    for (int i = 0; i < names.size(); ++i)
        juce::ignoreUnused (names.name (i));

    return 0;
}
