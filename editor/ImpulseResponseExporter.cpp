#include "editor/ImpulseResponseExporter.h"

#include "dsp/DSPmain.h"
#include "editor/ImpulseResponseExport.h"
#include "menubar/DialogLayer.h"
#include "processor/PluginProcessor.h"
#include "processor/SpecialFolders.h"

ImpulseResponseExporter::ImpulseResponseExporter (PluginAudioProcessor& p, juce::ComboBox& s, int limit)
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
    // at "DEFAULT".
    selector.setSelectedId (exportTargetLimit, juce::sendNotification);
}

void ImpulseResponseExporter::exportImpulseResponse()
{
    const auto id = selector.getSelectedId();

    if (id < 1 || id >= exportTargetLimit)
        return;

    // A choice that arrives while a state restore waits for the editor's timer may be the restore's
    // own, so no dialog opens; the selector still goes back so that a user's choice can be made again.
    if (processor.stateSyncPending.load() || processor.dspEngine == nullptr)
    {
        returnToDefault();
        return;
    }

    // The engine's copy is taken under its lock, so it is one whole response, never one that a
    // render is rewriting.
    juce::AudioBuffer<float> source;

    if (! processor.dspEngine->copyExportImpulseResponse (source) || source.getNumSamples() == 0)
    {
        returnToDefault();
        return;
    }

    auto exported = std::make_shared<juce::AudioBuffer<float>> (
        ImpulseResponseExport::makeExportBuffer (source));

    kestrine::DialogLayer::get().chooseFileToSave (
        dialogTitle, initialFile(), filePatterns,
        [exported] (const juce::File& chosen)
        {
            // A cancelled dialog gives no file; the write refuses it like any unwritable target.
            ImpulseResponseExport::writeWavFile (chosen, *exported,
                                                 ImpulseResponseExport::fileSampleRate,
                                                 ImpulseResponseExport::fileBitDepth);
        });

    returnToDefault();
}
