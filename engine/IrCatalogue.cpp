/*
 * resetCatalogue rebuilds every per-cabinet table as unavailable, empty and zero, sized by
 * cabinet, microphone and position count; scanCabinetArchives does nothing.
 */
#include "engine/CabinetTables.h"
#include "engine/PluginProcessor.h"

void PluginAudioProcessor::resetCatalogue()
{
    using namespace CabinetTables;

    // clearQuick empties the arrays without freeing their storage.
    cabinetUsesDefaultArchive.clearQuick();
    cabinetArchiveNames.clearQuick();
    cabinetAvailable.clearQuick();
    microphoneAvailable.clearQuick();
    microphoneEntryOffsets.clearQuick();
    positionTokens.clearQuick();

    juce::Array<bool> noMicrophones;
    juce::Array<int> noOffsets;
    juce::Array<juce::StringArray> noTokens;
    juce::StringArray emptyTokens;

    // One empty token per position, copied once for each microphone and then once for each
    // cabinet.
    for (int i = 0; i < numPositions; ++i)
        emptyTokens.add ({});

    for (int m = 0; m < numMicrophones; ++m)
    {
        noMicrophones.add (false);
        noOffsets.add (0);
        noTokens.add (emptyTokens);
    }

    for (int c = 0; c < numCabinets; ++c)
    {
        cabinetUsesDefaultArchive.add (false);
        cabinetArchiveNames.add ({});
        cabinetAvailable.add (false);
        microphoneAvailable.add (noMicrophones);
        microphoneEntryOffsets.add (noOffsets);
        positionTokens.add (noTokens);
    }
}

void PluginAudioProcessor::scanCabinetArchives()
{
    // The archive scan is still to come: until then no cabinet is available.
}
