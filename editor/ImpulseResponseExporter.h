#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

//==============================================================================
/** What happens when the user picks a device target in the export selector: the engine's last
    combined impulse response is made ready for the file at once, the save dialog is opened through
    the dialog layer, and the selector goes back to "DEFAULT" so that the same target can be picked
    again. The file is written when the dialog closes, from a copy the dialog's callback owns, so the
    editor may be gone by then. Message thread.
*/
class ImpulseResponseExporter
{
public:
    /** The selector's item IDs below exportTargetLimit are device targets; exportTargetLimit itself
        is "DEFAULT". */
    ImpulseResponseExporter (PluginAudioProcessor& processor, juce::ComboBox& selector, int exportTargetLimit);

    /** The selector's onChange. Exports nothing for "DEFAULT", for no selection (ID 0), while a
        state save or restore waits for the editor, or while nothing has been rendered yet; in the
        last two cases the selector still goes back to "DEFAULT". */
    void exportImpulseResponse();

    static constexpr const char* dialogTitle = "Please save your IR";
    static constexpr const char* initialFileName = "MyIR.wav";
    static constexpr const char* filePatterns = "*.wav";

    /** The file the dialog proposes: "MyIR.wav" in the documents folder. */
    static juce::File initialFile();

private:
    void returnToDefault();

    PluginAudioProcessor& processor;
    juce::ComboBox& selector;
    const int exportTargetLimit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseResponseExporter)
};
