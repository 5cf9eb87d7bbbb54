#pragma once

#include <juce_core/juce_core.h>

/** The demo impulse-response library: synthetic responses (CabinetSynth) written as a fallback
    archive "DEFAULT.cab" for the cabinets the default settings use and as own archives for a few
    more cabinets, so that the program makes sound on a fresh machine.

    The output is the same on every run. Called from the tool's main thread (or a test's).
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

    /** The cabinets that get an own archive. */
    const std::vector<CabinetPlan>& ownArchivePlan();

    struct Outcome
    {
        juce::StringArray written, skipped, failed;   // archive file names
    };

    /** Writes every archive of the plan into the folder (made when missing), leaving any archive
        that already exists untouched. */
    Outcome install (const juce::File& folder);

    /** The program's own impulse-response folder, "IRfiles" below the folder layer's root for
        impulse responses; found without building a processor. */
    juce::File programIrFolder();
}
