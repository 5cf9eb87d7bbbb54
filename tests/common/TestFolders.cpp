#include "common/TestFolders.h"

#include <cstdlib>

namespace
{
    constexpr const char* variables[] = { "TARNWICK_COMMON_DATA_DIR", "TARNWICK_USER_DATA_DIR", "TARNWICK_DOCUMENTS_DIR" };
}

TestFolders::TestFolders()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("tarnwick-test", {}, false))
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
