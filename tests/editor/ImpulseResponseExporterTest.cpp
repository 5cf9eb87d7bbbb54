#include "dsp/EngineRig.h"
#include "dsp/HeldEntryReading.h"
#include "editor/ImpulseResponseExport.h"
#include "editor/ImpulseResponseExporter.h"
#include "editor/PluginEditor.h"
#include "editor/widgets/ComboButtonExp.h"
#include "menubar/DialogLayer.h"
#include "menubar/FakeDialogLayer.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    /** Records every save dialog and message box; a save dialog is answered at once with a chosen
        file (none: cancelled). */
    struct FakeDialogs : public kestrine::DialogLayer
    {
        struct SaveRequest { juce::String title; juce::File initialFile; juce::String patterns; };
        struct Message { juce::MessageBoxIconType icon; juce::String title, message; };

        std::vector<SaveRequest> saves;
        std::vector<Message> messages;
        juce::File answer;

        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override
        {
            ADD_FAILURE() << "no question expected";
            callback (0);
        }

        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override
        {
            ADD_FAILURE() << "no question expected";
            callback (0);
        }

        void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
        {
            messages.push_back ({ icon, title, message });
        }

        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                                                      std::function<void (const juce::File&)> callback) override
        {
            saves.push_back ({ title, initialFile, patterns });
            callback (answer);
            return {};
        }

        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&,
                                                      std::function<void (const juce::File&)> callback) override
        {
            ADD_FAILURE() << "no open dialog expected";
            callback ({});
            return {};
        }
    };

    /** The questions a dialog layer was asked: an export asks none. */
    size_t questionsIn (const FakeDialogLayer& dialogs)
    {
        return (size_t) std::count_if (dialogs.boxes.begin(), dialogs.boxes.end(),
                                       [] (const FakeDialogLayer::Box& box) { return box.kind != "message"; });
    }

    /** A processor over a small library, with the export selector as the editor builds it: the
        "export" choices as items 1 to 14, attached to the parameter, resting on "DEFAULT". */
    class ExporterTest : public ::testing::Test
    {
    protected:
        EngineRig::Rig rig;
        TestFolders& folders = rig.folders;
        PluginAudioProcessor& processor = *rig.processor;
        FakeDialogs dialogs;
        kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };
        ComboButtonExp selector { processor, processor.valueTreeState, "export", 14 };
        ImpulseResponseExporter exporter { processor, selector, 14 };

        void SetUp() override
        {
            selector.comboBox.onChange = [this] { exporter.exportImpulseResponse(); };
            folders.documents().createDirectory();
            processor.stateSyncPending = false;
        }

        void TearDown() override { selector.comboBox.onChange = nullptr; }

        /** The user picks an item: the selector changes, the attachment writes the parameter as a
            gesture and onChange runs, as after a click in the list. */
        void pick (int id)
        {
            selector.comboBox.setSelectedId (id, juce::sendNotificationSync);
        }

        /** Lets the selector's asynchronous change notification (and the parameter write it makes)
            arrive. */
        static void deliverAsyncUpdates()
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        juce::Array<juce::File> documentsContent() const
        {
            juce::Array<juce::File> files;
            folders.documents().findChildFiles (files, juce::File::findFilesAndDirectories, true);
            return files;
        }

        int exportChoice() { return (int) processor.valueTreeState.getRawParameterValue ("export")->load(); }

        /** Reads a written export back. */
        static juce::AudioBuffer<float> readExport (const juce::File& file)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            juce::AudioBuffer<float> written;

            if (reader == nullptr)
                return written;

            EXPECT_EQ (reader->sampleRate, 44100.0);
            EXPECT_EQ (reader->bitsPerSample, 24u);
            EXPECT_EQ (reader->numChannels, 1u);
            written.setSize (1, (int) reader->lengthInSamples);
            reader->read (&written, 0, written.getNumSamples(), 0, true, false);
            return written;
        }

        /** The largest difference between a written export and the response the engine renders. */
        static float differenceFromRendered (const juce::AudioBuffer<float>& written, const juce::AudioBuffer<float>& rendered)
        {
            const auto expected = ImpulseResponseExport::makeExportBuffer (rendered);
            EXPECT_EQ (written.getNumSamples(), expected.getNumSamples());
            EXPECT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.1f);
            float largest = 0.0f;

            for (int i = 0; i < juce::jmin (written.getNumSamples(), expected.getNumSamples()); ++i)
                largest = juce::jmax (largest, std::abs (written.getSample (0, i) - expected.getSample (0, i)));

            return largest;
        }
    };
}

TEST_F (ExporterTest, DeviceTargetSavesTheRenderedResponseAndReturnsToDefault)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    juce::AudioBuffer<float> rendered;
    ASSERT_EQ (processor.dspEngine->copyExportImpulseResponse (rendered), DSPmain::ExportCopy::copied);

    dialogs.answer = folders.documents().getChildFile ("Cab.wav");
    pick (3);

    ASSERT_EQ (dialogs.saves.size(), 1u);
    EXPECT_EQ (dialogs.saves[0].title, "Please save your IR");
    EXPECT_EQ (dialogs.saves[0].initialFile, folders.documents().getChildFile ("MyIR.wav"));
    EXPECT_EQ (dialogs.saves[0].patterns, "*.wav");
    EXPECT_TRUE (dialogs.messages.empty());

    // The file holds the engine's last render, made ready for the device.
    const auto written = readExport (dialogs.answer);
    ASSERT_EQ (written.getNumSamples(), 8860);
    EXPECT_LE (differenceFromRendered (written, rendered), 1.0f / 8388608.0f);

    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    deliverAsyncUpdates();
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    EXPECT_EQ (exportChoice(), 13);
    EXPECT_EQ (dialogs.saves.size(), 1u) << "the return to DEFAULT exports nothing";

    // The same target again exports again.
    pick (3);
    EXPECT_EQ (dialogs.saves.size(), 2u);
}

TEST_F (ExporterTest, CancelledDialogWritesNothing)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    dialogs.answer = juce::File();
    pick (1);

    EXPECT_EQ (dialogs.saves.size(), 1u);
    EXPECT_TRUE (documentsContent().isEmpty());
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
}

TEST_F (ExporterTest, UnwritableTargetWritesNothing)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    const auto plainFile = folders.documents().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    dialogs.answer = plainFile.getChildFile ("MyIR.wav");
    pick (13);

    EXPECT_EQ (dialogs.saves.size(), 1u);
    EXPECT_EQ (documentsContent().size(), 1);
    EXPECT_EQ (plainFile.loadFileAsString(), "x");

    // The user is told, with the path they chose.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_TRUE (dialogs.messages[0].message.endsWith (dialogs.answer.getFullPathName()));
}

TEST_F (ExporterTest, ChoicesThatExportNothing)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");

    // "DEFAULT" and no selection at all (ID 0) are not device targets.
    pick (14);
    selector.comboBox.setSelectedId (0, juce::dontSendNotification);
    exporter.exportImpulseResponse();

    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_TRUE (documentsContent().isEmpty());
}

// Before any playback (a standalone program without an audio device, a host that has not played
// yet) nothing has rendered: the export has the engine load both slots and render at once.
TEST_F (ExporterTest, NothingRenderedYetLoadsRendersAndExports)
{
    ASSERT_FALSE (processor.dspEngine->slot1Loaded.load() || processor.dspEngine->slot2Loaded.load())
        << "this test needs an engine that has loaded nothing";

    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");
    pick (2);

    ASSERT_EQ (dialogs.saves.size(), 1u);
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_TRUE (processor.dspEngine->slot1Loaded.load());
    EXPECT_TRUE (processor.dspEngine->slot2Loaded.load());

    // What was written is what the slot panels' loads and a render give.
    EngineRig::Rig reference;
    reference.loadBothSlots();
    juce::AudioBuffer<float> rendered;
    ASSERT_EQ (reference.engine().copyExportImpulseResponse (rendered), DSPmain::ExportCopy::copied);

    const auto written = readExport (dialogs.answer);
    ASSERT_EQ (written.getNumSamples(), 8860);
    EXPECT_LE (differenceFromRendered (written, rendered), 1.0f / 8388608.0f);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
}

// With no entry for either slot installed there is nothing to render: the user is told so, no save
// dialog opens and the selector goes back.
TEST (ImpulseResponseExporter, NothingInstalledSaysSoInAMessageBox)
{
    TestFolders folders;
    PluginAudioProcessor processor;
    processor.stateSyncPending = false;
    FakeDialogs dialogs;
    kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };
    ComboButtonExp selector { processor, processor.valueTreeState, "export", 14 };
    ImpulseResponseExporter exporter { processor, selector, 14 };
    selector.comboBox.onChange = [&] { exporter.exportImpulseResponse(); };

    selector.comboBox.setSelectedId (4, juce::sendNotificationSync);

    EXPECT_TRUE (dialogs.saves.empty());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, ImpulseResponseExporter::messageTitle);
    EXPECT_EQ (dialogs.messages[0].message, ImpulseResponseExporter::nothingToExportMessage);
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    selector.comboBox.onChange = nullptr;
}

// While an entry the controls name cannot be read in time (a share that stops answering), the user
// is told so and nothing is written, not even the response of the entry the slot played before;
// once the entry is read, the same choice exports.
TEST_F (ExporterTest, ChoiceWhileAnEntryIsNotReadWarnsAndWritesNothing)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();

    HeldEntryReading hanging ({ getCabinetFileName (EngineRig::defaultCabinet2) + ".cab" });
    const juce::ScopeGuard answerAtTheEnd { [&hanging] { hanging.release(); } };
    rig.engine().setEntryReading (hanging.reading());
    rig.engine().setLoadTimeLimit (200);
    EngineRig::setByHost (processor, "micAimX2", 4.0f);
    ASSERT_TRUE (hanging.state->entered.wait (60000));

    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");
    pick (3);

    EXPECT_TRUE (dialogs.saves.empty());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, ImpulseResponseExporter::entriesNotReadMessage);
    EXPECT_TRUE (documentsContent().isEmpty());
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);

    hanging.release();
    ASSERT_TRUE (hanging.state->allLeft.wait (60000));
    pick (3);
    EXPECT_EQ (dialogs.saves.size(), 1u);
    EXPECT_TRUE (dialogs.answer.existsAsFile());
}

TEST_F (ExporterTest, ChoiceDuringAPendingStateSyncOpensNothingButReturnsToDefault)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    processor.stateSyncPending = true;
    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");

    pick (5);
    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_EQ (selector.comboBox.getSelectedId(), 14);
    deliverAsyncUpdates();
    EXPECT_EQ (exportChoice(), 13);

    // Once the editor has handled the restore, the user's next pick exports.
    processor.stateSyncPending = false;
    pick (5);
    EXPECT_EQ (dialogs.saves.size(), 1u);
}

// The exporter owns its dialog: a new export replaces (and closes) its previous one, another
// exporter's dialog stays open, and the dialog closes when its exporter goes with the editor; a
// closed dialog writes nothing.
TEST_F (ExporterTest, EachExporterOwnsItsDialogAndClosesItWhenItGoes)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();

    FakeDialogLayer held;   // keeps every save dialog open until the test answers it

    // A second editor of another instance, with its own selector and exporter.
    EngineRig::Rig otherRig;
    otherRig.processor->stateSyncPending = false;
    auto otherSelector = std::make_unique<ComboButtonExp> (*otherRig.processor, otherRig.processor->valueTreeState, "export", 14);
    auto otherExporter = std::make_unique<ImpulseResponseExporter> (*otherRig.processor, *otherSelector, 14);
    otherSelector->comboBox.onChange = [&] { otherExporter->exportImpulseResponse(); };

    pick (1);
    otherSelector->comboBox.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (held.choosers.size(), 2u);
    EXPECT_TRUE (*held.choosers[0].open);
    EXPECT_TRUE (*held.choosers[1].open) << "one instance's dialog leaves another's open";
    EXPECT_TRUE (exporter.holdsSaveDialog());

    // This exporter's next export replaces its own dialog only.
    deliverAsyncUpdates();
    pick (3);
    ASSERT_EQ (held.choosers.size(), 3u);
    EXPECT_FALSE (*held.choosers[0].open);
    EXPECT_TRUE (*held.choosers[1].open);
    EXPECT_TRUE (*held.choosers[2].open);

    // The other editor closes: its dialog closes with it and its answer writes nothing.
    otherSelector->comboBox.onChange = nullptr;
    otherExporter.reset();
    otherSelector.reset();
    EXPECT_FALSE (*held.choosers[1].open);
    EXPECT_TRUE (*held.choosers[2].open);

    // Answers reach the closed dialogs first (the replaced one, then the other editor's).
    const auto late = folders.documents().getChildFile ("Late.wav");
    held.answerChooser (late);
    held.answerChooser (late);
    EXPECT_FALSE (late.exists());

    // The open dialog of this exporter still writes.
    const auto target = folders.documents().getChildFile ("Cab.wav");
    held.answerChooser (target);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (questionsIn (held), 0u);
}

// Closing the editor closes the save dialog it opened.
TEST (ImpulseResponseExporter, ClosingTheEditorClosesItsSaveDialog)
{
    EngineRig::Rig rig;
    rig.processor->stateSyncPending = false;
    FakeDialogLayer held;   // keeps every save dialog open until the test answers it

    auto editor = std::make_unique<PluginAudioProcessorEditor> (*rig.processor, rig.processor->valueTreeState);
    editor->exportSelector->comboBox.setSelectedId (5, juce::sendNotificationSync);
    ASSERT_EQ (held.choosers.size(), 1u);
    EXPECT_TRUE (*held.choosers[0].open);

    editor.reset();
    EXPECT_FALSE (*held.choosers[0].open);

    const auto late = rig.folders.documents().getChildFile ("Late.wav");
    rig.folders.documents().createDirectory();
    held.answerChooser (late);
    EXPECT_FALSE (late.exists());
    EXPECT_EQ (questionsIn (held), 0u);
}
