#include "dsp/EngineRig.h"
#include "editor/ImpulseResponseExporter.h"
#include "editor/widgets/ComboButtonExp.h"
#include "menubar/DialogLayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** Saves every export to the same file at once. */
    struct SaveAtOnce : public kestrine::DialogLayer
    {
        juce::File target;
        int saves = 0, messages = 0;

        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override { ++messages; }
        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { callback ({}); return {}; }

        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override
        {
            ++saves;
            callback (target);
            return {};
        }
    };
}

// The export copies the engine's last render while a host thread changes parameters, and so
// renders, at the same time: under ThreadSanitizer any access to the render's data outside the
// engine's lock fails this test, and every file written must be a whole response.
TEST (ExportThreads, ExportsBesideRendersOnAHostThread)
{
    EngineRig::Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    auto& processor = *rig.processor;
    processor.stateSyncPending = false;

    SaveAtOnce dialogs;
    dialogs.target = rig.folders.documents().getChildFile ("MyIR.wav");
    rig.folders.documents().createDirectory();
    kestrine::DialogLayer::ScopedOverride inPlace { dialogs };

    ComboButtonExp selector (processor, processor.valueTreeState, "export", 14);
    ImpulseResponseExporter exporter { processor, selector, 14 };

    std::atomic<bool> running { true };

    std::thread host ([&]
    {
        for (int i = 0; running.load(); ++i)
            EngineRig::setParameter (processor, "pan1", (float) (i % 101 - 50));
    });

    juce::WavAudioFormat wav;

    for (int i = 0; i < 40; ++i)
    {
        selector.comboBox.setSelectedId (1, juce::dontSendNotification);
        exporter.exportImpulseResponse();

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dialogs.target.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, 8860);
    }

    running = false;
    host.join();
    EXPECT_EQ (dialogs.saves, 40);
}
