#include "dsp/EngineRig.h"
#include "editor/ImpulseResponseExport.h"
#include "editor/ImpulseResponseExporter.h"
#include "menubar/DialogLayer.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
    /** Records every save dialog and answers it at once with a chosen file (none: cancelled). */
    struct FakeDialogs : public kestrine::DialogLayer
    {
        struct SaveRequest { juce::String title; juce::File initialFile; juce::String patterns; };

        std::vector<SaveRequest> saves;
        juce::File answer;

        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override
        {
            ADD_FAILURE() << "no message box expected";
            callback (0);
        }

        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override
        {
            ADD_FAILURE() << "no message box expected";
            callback (0);
        }

        void chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                               std::function<void (const juce::File&)> callback) override
        {
            saves.push_back ({ title, initialFile, patterns });
            callback (answer);
        }

        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override
        {
            ADD_FAILURE() << "no open dialog expected";
            callback ({});
        }
    };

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
        juce::ComboBox selector;
        std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
        ImpulseResponseExporter exporter { processor, selector, 14 };

        void SetUp() override
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter ("export"));
            selector.addItemList (parameter->getAllValueStrings(), 1);
            attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, selector);
            selector.onChange = [this] { exporter.exportImpulseResponse(); };
            folders.documents().createDirectory();
            processor.stateSyncPending = false;
        }

        void TearDown() override { selector.onChange = nullptr; }

        /** The user picks an item: the selector changes and its onChange runs, as after a click. */
        void pick (int id)
        {
            selector.setSelectedId (id, juce::dontSendNotification);
            exporter.exportImpulseResponse();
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
    };
}

TEST_F (ExporterTest, DeviceTargetSavesTheRenderedResponseAndReturnsToDefault)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    juce::AudioBuffer<float> rendered;
    ASSERT_TRUE (processor.dspEngine->copyExportImpulseResponse (rendered));

    dialogs.answer = folders.documents().getChildFile ("Cab.wav");
    pick (3);

    ASSERT_EQ (dialogs.saves.size(), 1u);
    EXPECT_EQ (dialogs.saves[0].title, "Please save your IR");
    EXPECT_EQ (dialogs.saves[0].initialFile, folders.documents().getChildFile ("MyIR.wav"));
    EXPECT_EQ (dialogs.saves[0].patterns, "*.wav");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dialogs.answer.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 8860);

    // The file holds the engine's last render, made ready for the device.
    const auto expected = ImpulseResponseExport::makeExportBuffer (rendered);
    juce::AudioBuffer<float> written (1, 8860);
    reader->read (&written, 0, 8860, 0, true, false);
    EXPECT_GT (expected.getMagnitude (0, 0, 8860), 0.1f);

    for (int i = 0; i < 8860; ++i)
        ASSERT_NEAR (written.getSample (0, i), expected.getSample (0, i), 1.0f / 8388608.0f) << i;

    EXPECT_EQ (selector.getSelectedId(), 14);
    deliverAsyncUpdates();
    EXPECT_EQ (selector.getSelectedId(), 14);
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
    EXPECT_EQ (selector.getSelectedId(), 14);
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
}

TEST_F (ExporterTest, ChoicesThatExportNothing)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");

    // "DEFAULT" and no selection at all (ID 0) are not device targets.
    pick (14);
    selector.setSelectedId (0, juce::dontSendNotification);
    exporter.exportImpulseResponse();

    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_TRUE (documentsContent().isEmpty());
}

TEST_F (ExporterTest, NothingRenderedYetExportsNothingAndReturnsToDefault)
{
    juce::AudioBuffer<float> rendered;
    ASSERT_FALSE (processor.dspEngine->copyExportImpulseResponse (rendered)) << "this test needs an engine that has not rendered";

    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");
    pick (2);

    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_TRUE (documentsContent().isEmpty());
    EXPECT_EQ (selector.getSelectedId(), 14);
}

TEST_F (ExporterTest, ChoiceDuringAPendingStateSyncOpensNothingButReturnsToDefault)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    processor.stateSyncPending = true;
    dialogs.answer = folders.documents().getChildFile ("MyIR.wav");

    pick (5);
    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_EQ (selector.getSelectedId(), 14);
    deliverAsyncUpdates();
    EXPECT_EQ (exportChoice(), 13);

    // Once the editor has handled the restore, the user's next pick exports.
    processor.stateSyncPending = false;
    pick (5);
    EXPECT_EQ (dialogs.saves.size(), 1u);
}

TEST_F (ExporterTest, DialogClosingAfterTheSelectorIsGoneStillWrites)
{
    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();

    // A dialog that answers later, when the editor may have closed.
    struct LateDialogs : public FakeDialogs
    {
        std::function<void (const juce::File&)> pending;

        void chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                               std::function<void (const juce::File&)> callback) override
        {
            saves.push_back ({ title, initialFile, patterns });
            pending = std::move (callback);
        }
    } late;

    kestrine::DialogLayer::ScopedOverride lateOverride { late };

    {
        juce::ComboBox ownSelector;
        ownSelector.addItemList ({ "A", "B", "DEFAULT" }, 1);
        ImpulseResponseExporter ownExporter { processor, ownSelector, 3 };
        ownSelector.setSelectedId (1, juce::dontSendNotification);
        ownExporter.exportImpulseResponse();
    }

    ASSERT_TRUE (late.pending != nullptr);
    const auto target = folders.documents().getChildFile ("Later.wav");
    late.pending (target);
    EXPECT_TRUE (target.existsAsFile());
}
