#include "common/TestFolders.h"

#include "common/EditReports.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>
#include <thread>

namespace
{
    // The bundle folder "Tarnwick Quellin Edition.vst3" above Contents/<architecture>/<binary>.
    juce::File bundle()
    {
        return juce::File (TARNWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    const char* const parameterOrder[] = {
        "bass", "mid", "treble", "freq", "gain", "listen", "volume", "mix", "magic", "wowfx", "export",
        "bypass1", "cabinets1", "microphones1", "volume1", "pan1", "offset1", "lowcut1", "highcut1", "linkcut1",
        "phase1", "micAimX1", "micAimZ1", "micDegree1", "easySlider1", "swap1",
        "bypass2", "cabinets2", "microphones2", "volume2", "pan2", "offset2", "lowcut2", "highcut2", "linkcut2",
        "phase2", "micAimX2", "micAimZ2", "micDegree2", "easySlider2", "swap2", "power"
    };

    class Vst3HostTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        juce::VST3PluginFormat format;

        juce::OwnedArray<juce::PluginDescription> findTypes()
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, bundle().getFullPathName());
            return types;
        }

        /** What the run command installs on a fresh machine, by the same tools: the demo
            impulse-response library and the shipped presets, whose default the plug-in starts on. */
        void installAsTheRunCommandDoes()
        {
            const std::pair<const char*, juce::File> steps[] = { { TARNWICK_MAKE_DEMO_LIBRARY, folders.irFolder() },
                                                                 { TARNWICK_MAKE_PRESETS, folders.settingsFolder() } };

            for (const auto& [tool, folder] : steps)
            {
                juce::ChildProcess child;
                ASSERT_TRUE (child.start (juce::StringArray { tool, folder.getFullPathName() }, 0)) << tool;
                ASSERT_TRUE (child.waitForProcessToFinish (300000)) << tool;
                ASSERT_EQ (child.getExitCode(), 0u) << tool;
            }
        }

        std::unique_ptr<juce::AudioPluginInstance> load (const juce::PluginDescription& description)
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (description, 48000.0, 256, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    };
}

TEST_F (Vst3HostTest, BundleHoldsOnePluginWithTheProductIdentity)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    EXPECT_EQ (bundle().getFileName(), "Tarnwick Quellin Edition.vst3");

    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    const auto& type = *types[0];
    EXPECT_EQ (type.name, "Tarnwick Quellin Edition");
    EXPECT_EQ (type.manufacturerName, "Kestrine");
    EXPECT_EQ (type.version, "1.5.1");
    EXPECT_EQ (type.pluginFormatName, "VST3");
    EXPECT_FALSE (type.isInstrument);
    EXPECT_EQ (type.category, "Fx");
    EXPECT_EQ (type.numInputChannels, 2);
    EXPECT_EQ (type.numOutputChannels, 2);
}

TEST_F (Vst3HostTest, HostProcessesAudioSeesTheParametersAndGetsBackTheStateItSet)
{
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());

    // The plug-in's 42 parameters in order; JUCE's VST3 client adds its own bypass parameter after them.
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), (int) std::size (parameterOrder));

    for (size_t i = 0; i < std::size (parameterOrder); ++i)
    {
        const auto id = juce::String (parameterOrder[i]);
        EXPECT_EQ (parameters[(int) i]->getName (100), id.substring (0, 1).toUpperCase() + id.substring (1)) << i;
    }

    ASSERT_EQ (parameters.size(), (int) std::size (parameterOrder) + 1);
    EXPECT_EQ (parameters.getLast(), instance->getBypassParameter());

    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    bool anyOutput = false;

    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) (block * 256 + i)));

        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

        anyOutput = anyOutput || buffer.getMagnitude (0, 256) > 0.0f;
    }

    EXPECT_TRUE (anyOutput);

    // Set values as a host's automation would, save, disturb, and restore.
    auto* bass = parameters[0];
    auto* cabinets1 = parameters[12];
    bass->setValueNotifyingHost (0.2f);
    cabinets1->setValueNotifyingHost (cabinets1->getValueForText ("2x12 Soldino V30"));
    const auto bassValue = bass->getValue();
    const auto cabinetValue = cabinets1->getValue();
    EXPECT_EQ (cabinets1->getCurrentValueAsText(), "2x12 Soldino V30");

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    bass->setValueNotifyingHost (0.9f);
    cabinets1->setValueNotifyingHost (0.0f);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FLOAT_EQ (bass->getValue(), bassValue);
    EXPECT_FLOAT_EQ (cabinets1->getValue(), cabinetValue);

    juce::MemoryBlock again;
    instance->getStateInformation (again);
    EXPECT_EQ (again, state);

    instance->releaseResources();
}

TEST_F (Vst3HostTest, EditorOpensAtItsFixedSizeAgainAndAgainWhileAudioRuns)
{
    installAsTheRunCommandDoes();
    const auto types = findTypes();
    ASSERT_EQ (types.size(), 1);

    auto instance = load (*types[0]);
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    // Opening, running and closing an editor is no person's gesture: every parameter the host sees
    // must stay as it is, and the plug-in must report no edit. JUCE's VST3 client builds the editor
    // on the host's thread rather than on its own message thread, so every control hears of its
    // parameter only later, as of a change.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters[0]->getCurrentValueAsText(), "55") << "not on the shipped default preset";
    std::vector<float> valuesBefore;

    for (auto* parameter : parameters)
        valuesBefore.push_back (parameter->getValue());

    EditReports edits;
    instance->addListener (&edits);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (playing.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) i));

            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        EXPECT_EQ (editor->getWidth(), 1163) << round;
        EXPECT_EQ (editor->getHeight(), 541) << round;

        // Let the editor's timer and asynchronous updates run while it is open, as in a host.
        // On a loaded machine the audio thread may be descheduled for a while; it must go on
        // playing, but it is given up to five seconds to show it.
        const auto before = blocks.load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        for (int wait = 0; wait < 47 && blocks.load() == before; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_GT (blocks.load(), before) << round;

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    playing = false;
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    instance->removeListener (&edits);

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i]->getValue(), valuesBefore[(size_t) i])
            << parameters[i]->getName (100) << ": " << parameters[i]->getText (valuesBefore[(size_t) i], 100).toStdString()
            << " became " << parameters[i]->getCurrentValueAsText();

    EXPECT_EQ (edits.take().joinIntoString (", "), "");
    instance->releaseResources();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The host unloads the plug-in, and the plug-in's JUCE unloads the X11 libraries it opened for
    // its editor; what stays in their globals would then look leaked to LeakSanitizer, which could
    // no longer even name the library. Keeping them loaded until the process ends keeps the report
    // to real leaks.
    for (auto* name : { TARNWICK_VST3_BINARY, "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                        "libXrender.so.1", "libXrandr.so.2", "libcurl.so", "libcurl.so.4", "libcurl-gnutls.so.4" })
        ::dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

    TestFolders processFolders;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
