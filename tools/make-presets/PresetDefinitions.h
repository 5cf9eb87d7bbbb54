#pragma once

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/** One shipped preset: where it goes and the parameter values that differ from the defaults. */
struct PresetDefinition
{
    /** Empty for a factory preset; the artist's folder name for an artist preset. */
    juce::String artist;

    /** The file's base name. */
    juce::String name;

    /** Parameter ID and plain value (in the parameter's own range), applied in this order. */
    std::vector<std::pair<juce::String, float>> values;
};

/** Every preset that the installer writes: the factory presets, the default one first, then the
    artist presets. Any thread.
*/
const std::vector<PresetDefinition>& getPresetDefinitions();
