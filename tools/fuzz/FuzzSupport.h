#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

/** What the fuzz entry points share: the system's folders inside one temporary folder (never the
    real user folders), JUCE's message manager, and one processor built once per fuzzing process.
*/
namespace FuzzSupport
{
    /** The temporary folder that holds the system's folders; set up on first use. */
    juce::File root();

    /** The processor, built on first use with empty folders. */
    PluginAudioProcessor& processor();

    /** Writes the input to the file, replacing it. */
    void writeInput (const juce::File& file, const uint8_t* data, size_t size);

    /** Stops the process when a parameter holds a value that is not finite. */
    void checkParametersFinite (PluginAudioProcessor& processor);
}
