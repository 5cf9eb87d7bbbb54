/*
 * Turns each slot's choice parameters into the entry to load, substituting an installed cabinet
 * and microphone where the chosen ones have no position tokens. The constructor caches the tree's
 * raw value pointers once, by slot and in the order of choiceStems. wantedEntry reads those values
 * at call time through the SlotParameter index, so that order and the enum's order must agree.
 */
#include "dsp/SlotLoader.h"

#include "dsp/ParameterIds.h"
#include "library/CabinetTables.h"
#include "library/PositionId.h"

namespace
{
    constexpr const char* choiceStems[] = { ParameterIds::cabinetsStem, ParameterIds::microphonesStem,
                                            ParameterIds::micAimXStem, ParameterIds::micAimZStem,
                                            ParameterIds::micDegreeStem };

    // The cabinets the slot panels show in place of one that is not installed: the slots' defaults.
    constexpr int substituteCabinet1 = 18, substituteCabinet2 = 23;
}

SlotLoader::SlotLoader (juce::AudioProcessorValueTreeState& tree, IrEntryReader entryReader)
    : reader (entryReader)
{
    for (int slot = 1; slot <= 2; ++slot)
    {
        for (int p = 0; p < numSlotParameters; ++p)
        {
            parameters[slot - 1][p] = tree.getRawParameterValue (ParameterIds::slotParameterId (choiceStems[p], slot));
            jassert (parameters[slot - 1][p] != nullptr);
        }
    }
}

juce::StringArray SlotLoader::choiceParameterIds (int slot)
{
    juce::StringArray ids;

    for (const auto* stem : choiceStems)
        ids.add (ParameterIds::slotParameterId (stem, slot));

    return ids;
}

bool SlotLoader::isInstalled (int cabinet, int microphone) const
{
    const auto* tokens = reader.positionTokens;

    // With no token table, or a cabinet outside it, nothing counts as installed.
    if (tokens == nullptr || ! juce::isPositiveAndBelow (cabinet, tokens->size()))
        return false;

    const auto& cabinetTokens = tokens->getReference (cabinet);
    // A microphone is installed when its token list is non-empty and its first token is not empty.
    return juce::isPositiveAndBelow (microphone, cabinetTokens.size())
        && ! cabinetTokens.getReference (microphone).isEmpty()
        && cabinetTokens.getReference (microphone)[0].isNotEmpty();
}

int SlotLoader::firstInstalledMicrophone (int cabinet) const
{
    for (int microphone = 0; microphone < CabinetTables::numMicrophones; ++microphone)
        if (isInstalled (cabinet, microphone))
            return microphone;

    return -1;
}

SlotEntry SlotLoader::wantedEntry (int slot) const
{
    const auto* values = parameters[slot == 1 ? 0 : 1];
    const auto value = [values] (SlotParameter p) { return (int) values[p]->load(); };

    SlotEntry entry;
    entry.cabinet = value (cabinets);
    entry.microphone = value (microphones);

    // A cabinet with no installed microphone falls back to the slot's default cabinet, which is
    // not checked again.
    if (firstInstalledMicrophone (entry.cabinet) < 0)
        entry.cabinet = slot == 1 ? substituteCabinet1 : substituteCabinet2;

    if (! isInstalled (entry.cabinet, entry.microphone))
    {
        const auto first = firstInstalledMicrophone (entry.cabinet);
        // If even that cabinet has no installed microphone, the last microphone index,
        // numMicrophones - 1, is used.
        entry.microphone = first >= 0 ? first : CabinetTables::numMicrophones - 1;
    }

    // positionId takes the aim Z value before aim X, the reverse of their order among the stems.
    entry.position = positionId (value (micAimZ), value (micAimX), value (micDegree));
    return entry;
}
