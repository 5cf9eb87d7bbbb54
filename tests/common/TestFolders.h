#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** A fresh temporary folder that holds the system's three special folders for as long as this
    object lives: it points TARNWICK_COMMON_DATA_DIR, TARNWICK_USER_DATA_DIR and
    TARNWICK_DOCUMENTS_DIR below itself, and restores the previous values and deletes the folder
    when it goes.
*/
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();

    juce::File root;
    juce::File commonData() const { return root.getChildFile ("common"); }
    juce::File userData() const   { return root.getChildFile ("user"); }
    juce::File documents() const  { return root.getChildFile ("documents"); }

    /** "IRfiles" as the processor names it below commonData(). */
    juce::File irFolder() const { return commonData().getChildFile ("Kestrine/Tarnwick/IRfiles"); }

    /** The settings folder below commonData(). */
    juce::File settingsFolder() const { return commonData().getChildFile ("Kestrine/Tarnwick Quellin Edition"); }

    /** The user preset folder below userData(). */
    juce::File userPresetFolder() const { return userData().getChildFile ("Kestrine/Tarnwick Quellin Edition/Presets/User"); }

private:
    juce::StringPairArray previous;

    JUCE_DECLARE_NON_COPYABLE (TestFolders)
};
