// An archive in the impulse-response folder, walked as a cabinet's own archive and as "DEFAULT.cab".
#include "FuzzSupport.h"
#include "library/CabinetArchiveScan.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::root().getChildFile ("IRfiles/DEFAULT.cab");
    FuzzSupport::writeInput (file, data, size);

    juce::ignoreUnused (walkOwnArchive (file));

    for (auto cabinet : { 11, 18, 23 })
        juce::ignoreUnused (walkFallbackArchive (file, cabinet));

    return 0;
}
