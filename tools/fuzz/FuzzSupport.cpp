/*
 * Sets up one fresh temporary folder per fuzzing process and exports its "common", "user" and
 * "documents" children as environment variables. processor() calls root() first, so those
 * variables are set before the JUCE initialiser and the processor are built, once each. writeInput
 * and checkParametersFinite are the helpers each input uses.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>

juce::File FuzzSupport::root()
{
    static const juce::File folder = []
    {
        // A name not yet taken, so no earlier run's files are reused.
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("tarnwick-fuzz", {}, false);
        f.createDirectory();

        setenv ("TARNWICK_COMMON_DATA_DIR", f.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("TARNWICK_USER_DATA_DIR", f.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        setenv ("TARNWICK_DOCUMENTS_DIR", f.getChildFile ("documents").getFullPathName().toRawUTF8(), 1);
        return f;
    }();

    return folder;
}

PluginAudioProcessor& FuzzSupport::processor()
{
    // Both live to the end of the process: a fuzzer exits from inside its loop.
    static auto* juceInit = (root(), new juce::ScopedJuceInitialiser_GUI());
    static auto* instance = new PluginAudioProcessor();
    juce::ignoreUnused (juceInit);
    return *instance;
}

void FuzzSupport::writeInput (const juce::File& file, const uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
}

void FuzzSupport::checkParametersFinite (PluginAudioProcessor& p)
{
    // abort makes the fuzzer record the current input as a crash.
    for (auto* parameter : p.getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();
}
