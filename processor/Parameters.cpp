/*
 * Builds the plugin's parameter layout: eleven global controls, two slots of identical per-slot
 * controls and a power switch. Each parameter is an int, bool or choice, with an ID carrying
 * ParameterIds::version and a display name derived from that ID. The cabinet and microphone choice
 * lists come from CabinetTables and are built once on first use. Reordering those tables therefore
 * changes which entry a stored choice index picks.
 */
#include "processor/Parameters.h"
#include "library/CabinetTables.h"
#include "dsp/ParameterIds.h"

#include <cmath>

namespace
{
    juce::ParameterID makeId (const juce::String& id)
    {
        // Every ID carries the same version number, so all parameters share one version hint.
        return { id, ParameterIds::version };
    }

    // Hosts show the ID with a capital first letter: "micAimX1" is shown as "MicAimX1".
    juce::String displayNameFor (const juce::String& id)
    {
        // Only the first character changes; an empty ID gives an empty name.
        return id.substring (0, 1).toUpperCase() + id.substring (1);
    }

    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addInt (Layout& layout, const juce::String& id, int minimum, int maximum, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (makeId (id), displayNameFor (id), minimum, maximum, defaultValue));
    }

    void addBool (Layout& layout, const juce::String& id, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (makeId (id), displayNameFor (id), defaultValue));
    }

    void addChoice (Layout& layout, const juce::String& id, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (makeId (id), displayNameFor (id), choices, defaultIndex));
    }

    // cabinet and microphone are indices into getCabinetDisplayNames and getMicrophoneNames;
    // micAimX must lie within the slot's -6 to 6 aim range.
    struct SlotDefaults
    {
        int cabinet, microphone, micAimX;
    };

    void addSlot (Layout& layout, int slot, SlotDefaults defaults)
    {
        using namespace ParameterIds;
        // Each stem is turned into a per-slot ID by slotParameterId, so both slots get the same
        // fifteen controls under distinct IDs.
        auto id = [slot] (const char* stem) { return slotParameterId (stem, slot); };

        addBool   (layout, id (bypassStem), false);
        addChoice (layout, id (cabinetsStem), getCabinetDisplayNames(), defaults.cabinet);
        addChoice (layout, id (microphonesStem), getMicrophoneNames(), defaults.microphone);
        addInt    (layout, id (volumeStem), 0, 100, 50);
        addInt    (layout, id (panStem), -50, 50, 0);
        addInt    (layout, id (offsetStem), 0, 100, 0);
        addInt    (layout, id (lowcutStem), 0, 100, 0);
        addInt    (layout, id (highcutStem), 0, 100, 100);
        addBool   (layout, id (linkcutStem), false);
        // Phase is an int limited to 0 or 1, acting as a two-state switch.
        addInt    (layout, id (phaseStem), 0, 1, 0);
        addInt    (layout, id (micAimXStem), -6, 6, defaults.micAimX);
        addInt    (layout, id (micAimZStem), -2, 0, 0);
        addInt    (layout, id (micDegreeStem), 0, 2, 0);
        addInt    (layout, id (easySliderStem), 0, 10, 5);
        addBool   (layout, id (swapStem), false);
    }
}

//==============================================================================
const juce::StringArray& getExportTargetNames()
{
    // The list has fourteen names; createParameterLayout's default index 13 selects the last one.
    static const juce::StringArray names { "Rackline R2", "Floorbox F1", "Stagerack S5", "Modeler M3",
                                           "Pedalboard P4", "Loopstation L6", "Cabsim C7", "Tonebox T8",
                                           "Irloader I9", "Amphead A10", "Studio X11", "Live Z12",
                                           "Mini Q13", "DEFAULT" };
    return names;
}

const juce::StringArray& getMicrophoneNames()
{
    // The lambda runs once, on first call, and later calls return the same list. Function-local
    // static initialisation is thread-safe in C++11.
    static const juce::StringArray names = []
    {
        juce::StringArray result;
        for (int i = 0; i < CabinetTables::numMicrophones; ++i)
            result.add (CabinetTables::microphoneName (i));
        return result;
    }();
    return names;
}

const juce::StringArray& getCabinetDisplayNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray result;
        for (int i = 0; i < CabinetTables::numCabinets; ++i)
            result.add (CabinetTables::cabinet (i).displayName);
        return result;
    }();
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParameterIds;
    // Parameters reach the processor in the order they are added here, so moving a line changes
    // parameter indices.
    Layout layout;

    addInt    (layout, bass, 0, 100, 50);
    addInt    (layout, mid, 0, 100, 50);
    addInt    (layout, treble, 0, 100, 50);
    addInt    (layout, freq, 0, 100, 50);
    addInt    (layout, gain, 0, 100, 0);
    addBool   (layout, listen, false);
    addInt    (layout, volume, 0, 100, 50);
    addInt    (layout, mix, 0, 100, 50);
    addBool   (layout, magic, false);
    addBool   (layout, wowfx, false);
    addChoice (layout, exportTarget, getExportTargetNames(), 13);

    // Slot 1 defaults to cabinet choice 18, microphone 0 and aim -1; slot 2 defaults to cabinet
    // 23, microphone 8 and aim 1.
    addSlot (layout, 1, { 18, 0, -1 });
    addSlot (layout, 2, { 23, 8, 1 });

    // Power defaults to on and is added after both slots, so it takes the last index.
    addBool (layout, power, true);
    return layout;
}
