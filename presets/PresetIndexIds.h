#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Node types and property names of the preset index, as they appear in memory and in "files.xml". */
namespace PresetIndexIds
{
    inline const juce::Identifier files   { "Files" };
    inline const juce::Identifier factory { "Factory" };
    inline const juce::Identifier artists { "Artists" };
    inline const juce::Identifier user    { "User" };
    inline const juce::Identifier folder  { "presets" };
    inline const juce::Identifier preset  { "preset" };
    inline const juce::Identifier name    { "name" };
    inline const juce::Identifier path    { "path" };

    /** The extension of preset files, without the dot. */
    inline const juce::String extension { "preset" };

    /** The name of the in-memory placeholder that stands for a user preset not yet saved. */
    inline const juce::String placeholderName { "Unnamed.preset" };
}
