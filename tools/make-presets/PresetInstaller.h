#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Installs the shipped presets into a settings folder. */
namespace PresetInstaller
{
    struct Outcome
    {
        int written = 0;              ///< preset files written
        bool factorySkipped = false;  ///< "Presets/Factory" already held presets
        bool artistsSkipped = false;  ///< "Presets/Artists" already held presets
        bool failed = false;          ///< a preset file could not be written
    };

    /** The program's settings folder as the processor names it, through the folder layer. Any thread. */
    juce::File getDefaultSettingsFolder();

    /** Writes "Presets/Factory/<name>.preset" and "Presets/Artists/<artist>/<name>.preset" below the
        settings folder, each group only when its folder holds no presets yet. The state blocks come
        from a processor built with every special folder pointed into a temporary folder, so building
        it touches nothing real. Message thread (a JUCE message manager must exist).
    */
    Outcome installPresets (const juce::File& settingsFolder);
}
