#pragma once

#include "library/IrEntryReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** One archive entry: what a slot plays. An entry with a cabinet of -1 names nothing. */
struct SlotEntry
{
    int cabinet = -1, microphone = -1;
    juce::String position;

    bool isValid() const noexcept { return cabinet >= 0; }
    bool operator== (const SlotEntry& other) const noexcept
    {
        return cabinet == other.cabinet && microphone == other.microphone && position == other.position;
    }
    bool operator!= (const SlotEntry& other) const noexcept { return ! operator== (other); }
};

//==============================================================================
/** Knows which entry each slot's parameters name.

    A slot's cabinet, microphone and position parameters name the entry it plays. A state from a
    machine with a larger library can name a cabinet or microphone that is not installed here; the
    slot then plays what the slot panel shows in its place: cabinet 18 in slot 1 and 23 in slot 2
    when the cabinet has no installed microphone, and the cabinet's first installed microphone (the
    last one when it has none) when the microphone is not installed. The parameters keep the stored
    choice.

    Reads only the parameters' atomics and the catalogue (read-only while the processor lives), so
    any thread but the audio thread may use it at once.
*/
class SlotLoader
{
public:
    SlotLoader (juce::AudioProcessorValueTreeState& tree, IrEntryReader reader);

    /** The entry slot 1 or 2 plays for its current parameters, substitutes included. */
    SlotEntry wantedEntry (int slot) const;

    /** The catalogue holds the microphone's entries for the cabinet. */
    bool isInstalled (int cabinet, int microphone) const;

    /** The slot parameter IDs whose changes can name another entry, for both slots. */
    static juce::StringArray choiceParameterIds (int slot);

private:
    int firstInstalledMicrophone (int cabinet) const;

    enum SlotParameter { cabinets, microphones, micAimX, micAimZ, micDegree, numSlotParameters };

    IrEntryReader reader;
    std::atomic<float>* parameters[2][numSlotParameters] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotLoader)
};
