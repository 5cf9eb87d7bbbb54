#pragma once

#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"

/** Writes the given number of presets in nested folders of all three kinds, each a full state block
    as the processor writes it, with the default factory preset among them.
*/
inline void installNestedPresets (const TestFolders& folders, int count)
{
    juce::MemoryBlock block;

    {
        PluginAudioProcessor maker;
        maker.getStateInformation (block);
    }

    const auto settings = folders.settingsFolder();
    const juce::File roots[] = { settings.getChildFile ("Presets/Factory"),
                                 settings.getChildFile ("Presets/Artists"),
                                 folders.userPresetFolder() };

    auto write = [&block] (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (block.getData(), block.getSize());
    };

    write (roots[0].getChildFile ("Vantreli.preset"));

    for (int i = 1; i < count; ++i)
        write (roots[i % 3].getChildFile ("Group " + juce::String ((i / 3) % 8))
                           .getChildFile ("Set " + juce::String ((i / 24) % 3))
                           .getChildFile ("Preset " + juce::String (i) + ".preset"));
}
