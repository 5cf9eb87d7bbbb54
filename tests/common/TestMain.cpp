#include "common/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test runs with the system's folders inside one temporary folder, so nothing a test does
    // reaches the real user folders; fixtures may point them at folders of their own.
    TestFolders processFolders;
    juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
