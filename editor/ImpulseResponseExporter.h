#pragma once

#include "menubar/DialogLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ComboButtonExp;
class PluginAudioProcessor;

//==============================================================================
/** What happens when a person picks a device target in the export selector: the combined impulse
    response that the parameters name is made ready for the file at once (the engine loads and
    renders it first if it has not yet), the save dialog is opened through the dialog layer, and
    the selector goes back to "DEFAULT" so that the same target can be picked again. The file is
    written when the dialog closes, from a copy the dialog's callback owns; a file that cannot be
    written whole is reported in a message box.

    Only a person's pick starts an export: the selector following its parameter (host automation,
    a state restore) starts nothing, opens nothing and writes nothing.

    The exporter owns its save dialog: a new export replaces (and closes) the previous one, and the
    dialog closes when the exporter goes with its editor. Message thread.
*/
class ImpulseResponseExporter
{
public:
    /** The selector's item IDs below exportTargetLimit are device targets; exportTargetLimit itself
        is "DEFAULT". The processor and the selector must outlive the exporter. */
    ImpulseResponseExporter (PluginAudioProcessor& processor, ComboButtonExp& selector, int exportTargetLimit);

    /** The selector's onChange. Exports nothing for "DEFAULT", for no selection (ID 0), for a
        selection that follows the parameter, or while a state save or restore waits for the
        editor; when the engine has nothing to render (no entry of either slot is installed) it
        says so in a message box instead of opening the save dialog. After a person's pick the
        selector goes back to "DEFAULT". */
    void exportImpulseResponse();

    /** True while the save dialog of the last export is open (or has answered): the exporter
        still holds it. */
    bool holdsSaveDialog() const noexcept { return saveDialog != nullptr; }

    static constexpr const char* dialogTitle = "Please save your IR";
    static constexpr const char* initialFileName = "MyIR.wav";
    static constexpr const char* filePatterns = "*.wav";

    static constexpr const char* messageTitle = "Export IR";
    static constexpr const char* nothingToExportMessage =
        "There is no impulse response to export: the impulse-response library holds no entry for the "
        "cabinet and microphone of either slot. Install the impulse-response files and try again.";

    static constexpr const char* entriesNotReadMessage =
        "There is no impulse response to export yet: the impulse-response files that the cabinet and "
        "microphone choices name could not be read in time (a slow or unresponsive disk or network "
        "share). Nothing was saved. Try again once they have been read.";

    /** Followed by the file's path when the chosen file could not be written whole; whatever was
        there before is kept. */
    static constexpr const char* writeFailedMessage =
        "The impulse response could not be written completely, so nothing was saved (any file of that "
        "name is unchanged). Check that the folder can be written to and that the disk has room:\n";

    /** The file the dialog proposes: "MyIR.wav" in the documents folder. */
    static juce::File initialFile();

private:
    void returnToDefault();

    PluginAudioProcessor& processor;
    ComboButtonExp& selector;
    const int exportTargetLimit;
    std::unique_ptr<kestrine::DialogLayer::OpenDialog> saveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseResponseExporter)
};
