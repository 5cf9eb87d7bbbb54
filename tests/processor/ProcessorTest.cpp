/*
 * Checks the processor as a host and the editor meet it: the state right after construction, the
 * folders it resolves, its fixed host answers, its tail length, the bus layouts it accepts,
 * teardown with an editor, and the factory function. Each test builds its own PluginAudioProcessor
 * while the fixture's TestFolders member is alive, and compares the folders the processor reports
 * with the paths TestFolders gives. Tests read the processor's fields directly, so they depend on
 * those members staying accessible.
 */
#include "common/TestFolders.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
    // The only member is a TestFolders, built before the test body runs, so every processor a test
    // creates resolves its folders while it exists.
    class ProcessorTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
    };
}

TEST_F (ProcessorTest, FreshInstanceSignalsTheSavedStateAndShowsNoLevels)
{
    // No prepareToPlay is called here, so playbackPrepared is still false and blockSize and
    // currentSampleRate keep the values set at construction.
    PluginAudioProcessor processor;

    // The compare memories were filled through a state save during construction.
    EXPECT_TRUE (processor.stateSyncPending.load());
    // A save copies the cabinet parameters into these indices (SavedStateTest checks the copy), so
    // these are the values the construction-time save read.
    EXPECT_EQ (processor.cabinet1Index.load(), 18);
    EXPECT_EQ (processor.cabinet2Index.load(), 23);
    EXPECT_FALSE (processor.playbackPrepared.load());

    // -100 dB is the floor that stands for no level; SlotLevelsTest reports the same floor for a
    // silent or empty slot.
    for (auto* level : { &processor.slot1LevelDb, &processor.slot2LevelDb,
                         &processor.outputLevelLeftDb, &processor.outputLevelRightDb })
        EXPECT_EQ (level->load(), -100.0f);

    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    // The initial values used until a host calls prepareToPlay: a 1024-sample block at 44100 Hz.
    EXPECT_EQ (processor.blockSize, 1024.0);
    EXPECT_EQ (processor.currentSampleRate, 44100.0);
    EXPECT_NE (processor.dspEngine, nullptr);
    // ASSERT rather than EXPECT, so the test stops before the three presetManager dereferences
    // below if it is null.
    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_EQ (processor.presetManager->powerParameterId, "power");
    EXPECT_EQ (processor.presetManager->productCode, "tarnwickQE");
    EXPECT_EQ (processor.presetManager->defaultPresetName, "Vantreli");
    // The tree's type becomes the root tag of the saved XML; SavedStateTest expects the same root
    // name.
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), "parametros");
}

TEST_F (ProcessorTest, WithNothingInstalledConstructionCompletesWithNoCabinetAvailable)
{
    PluginAudioProcessor processor;

    // With no cabinet files installed, the tables keep their full sizes and only the flags stay
    // false, so code that indexes by cabinet and microphone needs no size check.
    ASSERT_EQ (processor.cabinetAvailable.size(), 35);
    EXPECT_FALSE (processor.cabinetAvailable.contains (true));
    EXPECT_FALSE (processor.cabinetUsesDefaultArchive.contains (true));
    ASSERT_EQ (processor.microphoneAvailable.size(), 35);
    ASSERT_EQ (processor.positionTokens.size(), 35);

    for (int c = 0; c < 35; ++c)
    {
        // Each of the 35 cabinets has 12 microphone entries, and the first entry holds 117
        // position tokens.
        EXPECT_EQ (processor.microphoneAvailable[c].size(), 12);
        EXPECT_EQ (processor.microphoneEntryOffsets[c].size(), 12);
        EXPECT_EQ (processor.positionTokens[c].size(), 12);
        EXPECT_EQ (processor.positionTokens[c][0].size(), 117);
        EXPECT_TRUE (processor.cabinetArchiveNames[c].isEmpty());
    }

    EXPECT_EQ (processor.irFolder, folders.irFolder());
    // The IR folder is created during construction when it is missing, so it exists even on an
    // empty test tree.
    EXPECT_TRUE (processor.irFolder.isDirectory());
}

TEST_F (ProcessorTest, FoldersLieBelowTheRedirectedSpecialFolders)
{
    PluginAudioProcessor processor;

    EXPECT_EQ (juce::File (processor.getDataFolder()), folders.settingsFolder());
    EXPECT_EQ (juce::File (processor.getUserPresetFolder()), folders.userPresetFolder());
    EXPECT_EQ (PluginAudioProcessor::getIrRootFolder(), folders.commonData().getChildFile ("Kestrine/Tarnwick"));

    // Three levels that do not exist yet: createFolderIfMissing builds the whole chain and returns
    // the same path.
    auto missing = folders.root.getChildFile ("a/b/c");
    EXPECT_EQ (PluginAudioProcessor::createFolderIfMissing (missing), missing);
    EXPECT_TRUE (missing.isDirectory());
}

TEST_F (ProcessorTest, GivesTheHostItsFixedAnswers)
{
    PluginAudioProcessor processor;

    // Constant answers that do not depend on state; the processor has a single unnamed program.
    EXPECT_EQ (processor.getName(), "Tarnwick Quellin Edition");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_TRUE (processor.hasEditor());
    // With no bypass parameter, the host provides its own bypass.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // The default layout is stereo on both buses, which gives two channels each way.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// The cabinet's response rings on for its whole length after the input stops.
TEST_F (ProcessorTest, ReportsTheResponseAsItsTail)
{
    PluginAudioProcessor processor;
    // 9644 samples at 48000 Hz gives about 0.2009 s. The second check ties the value to the
    // DSPmain constants, so a changed response length shows up as a changed tail.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 9644.0 / 48000.0);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), DSPmain::irLength / DSPmain::irSampleRate);
}

// The engine convolves one or two channels; a wider input would pass unprocessed, so the host
// down-mixes it or refuses the plug-in.
TEST_F (ProcessorTest, AcceptsOnlyMonoOrStereoInAndOut)
{
    PluginAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Row { Set input; Set output; bool supported; };
    // Only mono and stereo are accepted on each side, in any combination. A wider, LCR,
    // quadraphonic or disabled bus on either side is rejected.
    const Row rows[] = {
        { Set::mono(),                Set::mono(),           true },
        { Set::mono(),                Set::stereo(),         true },
        { Set::stereo(),              Set::mono(),           true },
        { Set::stereo(),              Set::stereo(),         true },
        { Set::create5point1(),       Set::stereo(),         false },
        { Set::create7point1(),       Set::stereo(),         false },
        { Set::discreteChannels (6),  Set::stereo(),         false },
        { Set::disabled(),            Set::stereo(),         false },
        { Set::createLCR(),           Set::stereo(),         false },
        { Set::quadraphonic(),        Set::mono(),           false },
        { Set::stereo(),              Set::createLCR(),      false },
        { Set::stereo(),              Set::quadraphonic(),   false },
        { Set::mono(),                Set::create5point1(),  false },
        { Set::stereo(),              Set::disabled(),       false },
    };

    for (const auto& row : rows)
    {
        // A layout with one input bus and one output bus, matching the single buses the processor
        // declares.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);

        // The message names both layouts, so a failing row can be identified.
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), row.supported)
            << row.input.getDescription() << " -> " << row.output.getDescription();
    }
}

TEST_F (ProcessorTest, CanBeDeletedWithAndAfterAnEditor)
{
    // The false pass deletes the processor with no editor. In the true pass the editor's
    // unique_ptr goes out of scope at the end of the if block, so the editor is destroyed before
    // the processor.
    for (bool openEditor : { false, true })
    {
        auto processor = std::make_unique<PluginAudioProcessor>();

        if (openEditor)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
        }

        processor.reset();
    }
}

TEST_F (ProcessorTest, FactoryFunctionMakesTheProcessor)
{
    // createPluginFilter is the JUCE plug-in entry point. The object it returns must be both the
    // concrete processor and the menu processor base.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<PluginAudioProcessor*> (processor.get()), nullptr);
    EXPECT_NE (dynamic_cast<kestrine::MenuAudioProcessor*> (processor.get()), nullptr);
}
