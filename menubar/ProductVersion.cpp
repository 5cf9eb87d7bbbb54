/*
 * Returns the version string the build defines; without it, the build stops.
 */
#include "menubar/ProductVersion.h"

#ifndef JucePlugin_VersionString
 #error "The plug-in's version string must come from the build (juce_add_plugin's VERSION)"
#endif

namespace kestrine
{
juce::String getProductVersion()
{
    return JucePlugin_VersionString;
}
} // namespace kestrine
