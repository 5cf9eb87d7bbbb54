#pragma once

#include <juce_core/juce_core.h>

/** The demo impulse-response library: synthetic responses (CabinetSynth) for every one of the 35
    cabinets, with at least two microphones each at all 117 positions: the fallback archive
    "DEFAULT.cab" for cabinets 11, 23 and 18 and an own archive for each of the others, so that
    every cabinet and every shipped preset plays on a fresh machine.

    The output is the same on every run. Called from the tool's main thread (or a test's); the
    archives are written on every core at once.
*/
namespace DemoLibrary
{
    /** A cabinet and the microphones its archive holds, in archive order. */
    struct CabinetPlan
    {
        int cabinet;
        juce::StringArray microphones;
    };

    /** The three cabinets of "DEFAULT.cab" in archive order (11, 23, 18), two microphones each. */
    const std::vector<CabinetPlan>& fallbackPlan();

    /** The other 32 cabinets, each in an own archive. */
    const std::vector<CabinetPlan>& ownArchivePlan();

    struct Outcome
    {
        juce::StringArray written, skipped, failed;   // archive file names
    };

    /** Writes every archive of the plan into the folder (made when missing), leaving any archive
        that already exists untouched. The names are reported in plan order. */
    Outcome install (const juce::File& folder);

    /** The program's own impulse-response folder, "IRfiles" below the folder layer's root for
        impulse responses; found without building a processor. */
    juce::File programIrFolder();
}
