#pragma once

#include <juce_core/juce_core.h>

/** The fixed tables of the 35 cabinets and 12 microphones, in the order of the "cabinets" and
    "microphones" choice indices. All lookups are pure and may be called from any thread.
*/
namespace CabinetTables
{
    inline constexpr int numCabinets = 35;
    inline constexpr int numMicrophones = 12;
    inline constexpr int numPositions = 117;

    struct Cabinet
    {
        const char* displayName;
        const char* archiveBaseName;
    };

    /** The cabinet table, index 0..34. */
    const Cabinet& cabinet (int index);

    /** The microphone names, index 0..11. */
    const char* microphoneName (int index);
}

/** The archive base name of a cabinet; "THIS-CAB-SHOULD-NOT-EXIST" outside 0..34. */
juce::String getCabinetFileName (int cabinetIndex);

/** The index whose archive base name equals the text exactly (case-sensitive), else -1. */
int getCabinetIndexFromFileName (const juce::String& archiveBaseName);

/** The index whose display name equals the text exactly (case-sensitive), else -1. */
int getCabinetIndexFromDisplayName (const juce::String& displayName);

/** The index whose microphone name equals the text exactly (case-sensitive), else -1. */
int getMicrophoneIndex (const juce::String& microphoneName);
