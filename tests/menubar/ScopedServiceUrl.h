#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points the update service at a base address for as long as it lives (an empty address
    clears the setting).
*/
struct ScopedServiceUrl
{
    explicit ScopedServiceUrl (const juce::String& url)
        : hadPrevious (std::getenv ("TARNWICK_UPDATE_URL") != nullptr),
          previous (juce::SystemStats::getEnvironmentVariable ("TARNWICK_UPDATE_URL", {}))
    {
        set (url);
    }

    ~ScopedServiceUrl()
    {
        if (hadPrevious)
            set (previous);
        else
            ::unsetenv ("TARNWICK_UPDATE_URL");
    }

    static void set (const juce::String& url)
    {
        if (url.isEmpty())
            ::unsetenv ("TARNWICK_UPDATE_URL");
        else
            ::setenv ("TARNWICK_UPDATE_URL", url.toRawUTF8(), 1);
    }

    bool hadPrevious;
    juce::String previous;
};
