/*
 * Resolves the three special folders. An environment variable that holds an absolute path takes
 * precedence; otherwise a platform default is used. For common data that default is itself
 * $XDG_DATA_HOME when absolute, else .local/share in the home folder.
 */
#include "processor/SpecialFolders.h"

namespace
{
    juce::File folderFromEnvironment (const char* variable)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);

        // A default-constructed File is the "unset" marker that overriddenOr and
        // commonApplicationData compare against.
        return {};
    }

    juce::File overriddenOr (const char* variable, juce::File fallback)
    {
        auto folder = folderFromEnvironment (variable);
        return folder != juce::File() ? folder : fallback;
    }
}

juce::File SpecialFolders::commonApplicationData()
{
    auto dataHome = folderFromEnvironment ("XDG_DATA_HOME");

    // Reached when XDG_DATA_HOME is unset, empty or relative.
    if (dataHome == juce::File())
        dataHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    return overriddenOr ("TARNWICK_COMMON_DATA_DIR", dataHome);
}

juce::File SpecialFolders::userApplicationData()
{
    return overriddenOr ("TARNWICK_USER_DATA_DIR",
                         juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File SpecialFolders::documents()
{
    return overriddenOr ("TARNWICK_DOCUMENTS_DIR",
                         juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}
