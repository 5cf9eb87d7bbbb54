#include "common/TestFolders.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace
{
    constexpr const char* variables[] = { "TARNWICK_COMMON_DATA_DIR", "TARNWICK_USER_DATA_DIR", "TARNWICK_DOCUMENTS_DIR" };

    // Test programs run side by side: a name free at the moment of the check could be taken by another
    // process before its folder exists, and that process's clean-up would then delete ours. The process
    // id and a counter make the name this process's own.
    juce::String uniqueRootName()
    {
        static std::atomic<int> counter { 0 };
        return "tarnwick-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (counter++);
    }
}

TestFolders::TestFolders()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile (uniqueRootName(), {}, false))
{
    root.createDirectory();

    const juce::File folders[] = { commonData(), userData(), documents() };

    for (size_t i = 0; i < std::size (variables); ++i)
    {
        if (auto* value = std::getenv (variables[i]))
            previous.set (variables[i], value);

        folders[i].createDirectory();
        ::setenv (variables[i], folders[i].getFullPathName().toRawUTF8(), 1);
    }
}

TestFolders::~TestFolders()
{
    for (auto* variable : variables)
    {
        if (previous.containsKey (variable))
            ::setenv (variable, previous[variable].toRawUTF8(), 1);
        else
            ::unsetenv (variable);
    }

    root.deleteRecursively();
}
