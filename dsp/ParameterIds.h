#pragma once

#include <juce_core/juce_core.h>

/** The string IDs of the 42 host parameters, in host order. Every control, the engine, the saved
    state and the preset files refer to a parameter by one of these IDs; a slot parameter's ID is its
    stem followed by the slot text "1" or "2" (see slotParameterId).
*/
namespace ParameterIds
{
    inline constexpr const char* bass        = "bass";
    inline constexpr const char* mid         = "mid";
    inline constexpr const char* treble      = "treble";
    inline constexpr const char* freq        = "freq";
    inline constexpr const char* gain        = "gain";
    inline constexpr const char* listen      = "listen";
    inline constexpr const char* volume      = "volume";
    inline constexpr const char* mix         = "mix";
    inline constexpr const char* magic       = "magic";
    inline constexpr const char* wowfx       = "wowfx";
    inline constexpr const char* exportTarget = "export";
    inline constexpr const char* power       = "power";

    // Stems of the fifteen parameters each slot has, in host order.
    inline constexpr const char* bypassStem      = "bypass";
    inline constexpr const char* cabinetsStem    = "cabinets";
    inline constexpr const char* microphonesStem = "microphones";
    inline constexpr const char* volumeStem      = "volume";
    inline constexpr const char* panStem         = "pan";
    inline constexpr const char* offsetStem      = "offset";
    inline constexpr const char* lowcutStem      = "lowcut";
    inline constexpr const char* highcutStem     = "highcut";
    inline constexpr const char* linkcutStem     = "linkcut";
    inline constexpr const char* phaseStem       = "phase";
    inline constexpr const char* micAimXStem     = "micAimX";
    inline constexpr const char* micAimZStem     = "micAimZ";
    inline constexpr const char* micDegreeStem   = "micDegree";
    inline constexpr const char* easySliderStem  = "easySlider";
    inline constexpr const char* swapStem        = "swap";

    /** A slot parameter's ID: the stem followed by "1" or "2" for slot 1 or 2. */
    inline juce::String slotParameterId (const char* stem, int slot)
    {
        return juce::String (stem) + juce::String (slot);
    }

    /** The version hint every parameter is created with. */
    inline constexpr int version = 1;
}
