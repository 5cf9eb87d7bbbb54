#include "editor/ImpulseResponseExporter.h"

#include "dsp/DSPmain.h"
#include "editor/ImpulseResponseExport.h"
#include "editor/widgets/ComboButtonExp.h"
#include "processor/PluginProcessor.h"
#include "processor/SpecialFolders.h"

ImpulseResponseExporter::ImpulseResponseExporter (PluginAudioProcessor& p, ComboButtonExp& s, int limit)
    : processor (p), selector (s), exportTargetLimit (limit)
{
}

juce::File ImpulseResponseExporter::initialFile()
{
    return SpecialFolders::documents().getChildFile (initialFileName);
}

void ImpulseResponseExporter::returnToDefault()
{
    // Asynchronous, like every selector change: the onChange it causes comes back here and stops
    // at "DEFAULT"; the attachment writes "DEFAULT" as the end of the person's gesture.
    selector.comboBox.setSelectedId (exportTargetLimit, juce::sendNotification);
}

void ImpulseResponseExporter::exportImpulseResponse()
{
    // The selector following its parameter is the host's or a restore's doing, not a pick: the
    // selector shows its resting item again by itself and the parameter keeps what was set.
    if (selector.isFollowingParameter())
        return;

    const auto id = selector.comboBox.getSelectedId();

    if (id < 1 || id >= exportTargetLimit)
        return;

    // A pick that arrives while a state restore waits for the editor's timer opens no dialog; the
    // selector still goes back so that the choice can be made again.
    if (processor.stateSyncPending.load() || processor.dspEngine == nullptr)
    {
        returnToDefault();
        return;
    }

    // The engine loads and renders what is owed on this thread first, so there is a response even
    // before playback; the copy is taken under its lock, one whole response.
    juce::AudioBuffer<float> source;

    const auto copy = processor.dspEngine->copyExportImpulseResponse (source);

    if (copy != DSPmain::ExportCopy::copied || source.getNumSamples() == 0)
    {
        kestrine::DialogLayer::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, messageTitle,
                                                     copy == DSPmain::ExportCopy::entriesNotRead ? entriesNotReadMessage
                                                                                                : nothingToExportMessage);
        returnToDefault();
        return;
    }

    auto exported = std::make_shared<juce::AudioBuffer<float>> (ImpulseResponseExport::makeExportBuffer (source));

    saveDialog = kestrine::DialogLayer::get().chooseFileToSave (
        dialogTitle, initialFile(), filePatterns,
        [exported] (const juce::File& chosen)
        {
            // A cancelled dialog gives no file, and nothing to tell.
            if (chosen == juce::File())
                return;

            if (! ImpulseResponseExport::writeWavFile (chosen, *exported,
                                                       ImpulseResponseExport::fileSampleRate,
                                                       ImpulseResponseExport::fileBitDepth))
                kestrine::DialogLayer::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, messageTitle,
                                                             writeFailedMessage + chosen.getFullPathName());
        });

    returnToDefault();
}
