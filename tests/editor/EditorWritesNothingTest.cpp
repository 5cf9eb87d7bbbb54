#include "SlotEditorRig.h"
#include "common/LockedHostThread.h"
#include "PresetInstaller.h"

#include "editor/PluginEditor.h"
#include "menubar/DialogLayer.h"

#include <mutex>
#include <thread>

using SlotEditorRig::Library;

namespace
{
    /** The shipped default's cabinets (18 with "57", 8 with "545D"), the slots' own defaults, and
        cabinets with fewer microphones; 7 and 12 are not installed. */
    Library caseLibrary()
    {
        return { { 18, { "57", "421M" } }, { 23, { "57", "545D" } }, { 8, { "57", "545D" } },
                 { 5, { "87" } }, { 30, { "57", "545D", "906" } } };
    }

    /** Every parameter change and gesture the processor reports to its host, from any thread. */
    struct HostNotifications : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
        {
            record (processor, index, "changed");
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index) override
        {
            record (processor, index, "gesture");
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::StringArray take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            auto taken = seen;
            seen.clear();
            return taken;
        }

    private:
        void record (juce::AudioProcessor* processor, int index, const char* what)
        {
            const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
            const std::lock_guard<std::mutex> lock (mutex);
            seen.add ((parameter != nullptr ? parameter->paramID : juce::String (index)) + " " + what);
        }

        std::mutex mutex;
        juce::StringArray seen;
    };

    /** Counts every dialog, answering it at once; nothing here is a person asking for one. */
    struct NoDialogs : public kestrine::DialogLayer
    {
        int shown = 0;

        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { ++shown; callback (0); }
        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { ++shown; callback (0); }
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { ++shown; callback ({}); }
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { ++shown; callback ({}); }
    };

    using Values = std::vector<std::pair<const char*, float>>;

    /** Runs the message loop until everything posted before this call has been delivered. */
    void deliverPendingMessages()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });

        for (int i = 0; i < 1000 && ! delivered->load(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        ASSERT_TRUE (delivered->load());
    }

    //==============================================================================
    class EditorWritesNothing : public ::testing::Test
    {
    protected:
        std::unique_ptr<TestFolders> folders;
        NoDialogs dialogs;
        kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };
        std::vector<juce::URL> openedPages;
        kestrine::UrlOpener::ScopedOverride opener { [this] (const juce::URL& url) { openedPages.push_back (url); } };
        HostNotifications notifications;
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PluginAudioProcessorEditor> editor;

        void TearDown() override
        {
            closeProcessor();
        }

        void closeProcessor()
        {
            editor.reset();

            if (processor != nullptr)
                processor->removeListener (&notifications);

            processor.reset();
            folders.reset();
        }

        /** The processor as a host finds it: over the library, on the shipped default preset when
            the presets are installed, then given the restored values the way a host restores a
            project (the restore's state sync is left for the editor to take). */
        void startProcessor (bool shippedPresets, const Values& restored)
        {
            closeProcessor();
            folders = std::make_unique<TestFolders>();
            SlotEditorRig::install (folders->irFolder(), caseLibrary());

            if (shippedPresets)
            {
                EXPECT_FALSE (PresetInstaller::installPresets (folders->settingsFolder()).failed);
            }

            processor = std::make_unique<PluginAudioProcessor>();

            if (! restored.empty())
            {
                const auto block = stateWith (restored);
                processor->setStateInformation (block.getData(), (int) block.getSize());
            }

            processor->addListener (&notifications);
        }

        /** The processor's own state with some values replaced. */
        juce::MemoryBlock stateWith (const Values& values) const
        {
            auto xml = processor->valueTreeState.copyState().createXml();

            for (const auto& [id, value] : values)
            {
                auto* param = xml->getChildByAttribute ("id", id);
                EXPECT_NE (param, nullptr) << id;

                if (param != nullptr)
                    param->setAttribute ("value", value);
            }

            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            return block;
        }

        std::vector<float> snapshot() const
        {
            std::vector<float> values;

            for (auto* parameter : processor->getParameters())
                values.push_back (parameter->getValue());

            return values;
        }

        float plain (const char* id) const
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        /** Every parameter that differs, by ID and plain value. */
        std::string differences (const std::vector<float>& expected) const
        {
            std::string text;
            const auto& parameters = processor->getParameters();

            for (int i = 0; i < parameters.size(); ++i)
            {
                if (parameters[i]->getValue() == expected[(size_t) i])
                    continue;

                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
                text += (ranged->paramID + " " + juce::String (ranged->convertFrom0to1 (expected[(size_t) i]))
                         + " -> " + juce::String (ranged->convertFrom0to1 (parameters[i]->getValue())) + "; ").toStdString();
            }

            return text;
        }

        /** As a host runs an open editor: messages delivered and timer ticks, several times over. */
        void runOpenEditor (int ticks = 6)
        {
            for (int i = 0; i < ticks; ++i)
            {
                deliverPendingMessages();
                editor->timerCallback();
            }

            deliverPendingMessages();
        }

        enum class Builder { messageThread, lockedHostThread };

        void openEditor (Builder builder = Builder::messageThread)
        {
            if (builder == Builder::messageThread)
            {
                editor = std::make_unique<PluginAudioProcessorEditor> (*processor, processor->valueTreeState);
                return;
            }

            // As JUCE's VST3 client on Linux builds it, so that every attachment's first update
            // comes later, as an ordinary change notification on the message thread.
            runOnLockedHostThread ([this] { editor = std::make_unique<PluginAudioProcessorEditor> (*processor, processor->valueTreeState); });
        }

        /** Sets the values from another thread, as a host's automation does, and waits until the
            editor has had their notifications. */
        void deliverFromHostThread (const Values& values)
        {
            std::thread host ([this, &values]
            {
                for (const auto& [id, value] : values)
                {
                    auto* parameter = processor->valueTreeState.getParameter (id);
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    parameter->endChangeGesture();
                }
            });

            host.join();
            deliverPendingMessages();
        }
    };

    struct StateCase
    {
        const char* name;
        bool shippedPresets;
        Values restored;

        /** False where restoring the state switches something on that the editor reacts to as to
            any host's change (easy mode, a stereo effect), or sets the export target, which the
            export selector answers by returning to its resting choice. */
        bool keptByARestoreWhileOpen = true;
    };

    const StateCase stateCases[] = {
        { "the shipped default preset", true, {} },
        { "easy mode on away from its table", false, { { "swap1", 1 }, { "micAimX1", 6 }, { "easySlider1", 9 } }, false },
        { "easy mode on in both slots", false, { { "swap1", 1 }, { "easySlider1", 0 }, { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 },
                                                 { "swap2", 1 }, { "easySlider2", 10 }, { "micAimX2", 6 }, { "micAimZ2", -1 }, { "micDegree2", 1 } }, false },
        { "stored cabinets that are not installed", false, { { "cabinets1", 7 }, { "cabinets2", 12 } } },
        { "an uninstalled cabinet with a microphone its substitute lacks", false, { { "cabinets1", 7 }, { "microphones1", 1 } } },
        { "microphones the stored cabinets lack", false, { { "cabinets1", 5 }, { "microphones1", 0 }, { "cabinets2", 23 }, { "microphones2", 1 } } },
        { "wowfx and magic both on", false, { { "wowfx", 1 }, { "magic", 1 } }, false },
        { "off-centre microphones in both slots", false, { { "micAimX1", -5 }, { "micAimZ1", -2 }, { "micDegree1", 2 },
                                                           { "micAimX2", 4 }, { "micAimZ2", -1 }, { "micDegree2", 1 } } },
        { "545D on a cabinet that has it", false, { { "cabinets2", 8 }, { "microphones2", 8 }, { "micAimX2", 2 }, { "micAimZ2", -1 } } },
        { "an export target", false, { { "export", 4 } }, false },
    };

    /** Host automation that asks for no reaction of the editor: tone, levels, positions and cuts. */
    const Values hostChanges = { { "bass", 71 }, { "mix", 64 }, { "listen", 1 }, { "volume1", 33 }, { "lowcut2", 12 },
                                 { "micAimX1", 2 }, { "micAimZ2", -2 }, { "micDegree1", 1 }, { "pan2", -20 } };
}

//==============================================================================
TEST_F (EditorWritesNothing, OpeningRunningAndClosingTheEditorKeepsEveryParameter)
{
    for (auto builder : { Builder::messageThread, Builder::lockedHostThread })
    {
        for (const auto& c : stateCases)
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (builder == Builder::messageThread ? "built on the message thread" : "built on a host thread under the lock");
            startProcessor (c.shippedPresets, c.restored);

            if (c.shippedPresets)
            {
                ASSERT_EQ (plain ("bass"), 55.0f) << "the shipped default preset was not applied";
            }

            for (const auto& [id, value] : c.restored)
                ASSERT_EQ (plain (id), value) << id;

            const auto before = snapshot();

            openEditor (builder);
            runOpenEditor();
            EXPECT_EQ (differences (before), "") << "after opening";
            EXPECT_EQ (notifications.take().joinIntoString (", "), "") << "after opening";

            // The host moves some controls meanwhile; the editor follows and adds nothing.
            deliverFromHostThread (hostChanges);
            runOpenEditor();

            auto expected = before;
            juce::StringArray hostsOwn;

            for (const auto& [id, value] : hostChanges)
            {
                auto* parameter = processor->valueTreeState.getParameter (id);
                expected[(size_t) parameter->getParameterIndex()] = parameter->convertTo0to1 (value);
                hostsOwn.add (juce::String (id) + " gesture");
                hostsOwn.add (juce::String (id) + " changed");
            }

            EXPECT_EQ (differences (expected), "") << "after host changes";
            EXPECT_EQ (notifications.take().joinIntoString (", "), hostsOwn.joinIntoString (", ")) << "after host changes";

            editor.reset();
            deliverPendingMessages();
            EXPECT_EQ (differences (expected), "") << "after closing";
            EXPECT_EQ (notifications.take().joinIntoString (", "), "") << "after closing";

            EXPECT_TRUE (openedPages.empty());
            EXPECT_EQ (dialogs.shown, 0);
        }
    }
}

TEST_F (EditorWritesNothing, ARestoreWhileTheEditorIsOpenKeepsTheRestoredValues)
{
    for (const auto& c : stateCases)
    {
        if (c.restored.empty() || ! c.keptByARestoreWhileOpen)
            continue;

        SCOPED_TRACE (c.name);
        startProcessor (false, {});
        openEditor();
        runOpenEditor();
        notifications.take();

        // What the restore brings and tells the host, as a processor without an editor takes it.
        const auto block = stateWith (c.restored);
        std::vector<float> expected;
        juce::StringArray expectedNotifications;
        {
            PluginAudioProcessor reference;
            HostNotifications referenceNotifications;
            reference.addListener (&referenceNotifications);
            reference.setStateInformation (block.getData(), (int) block.getSize());
            reference.removeListener (&referenceNotifications);
            expectedNotifications = referenceNotifications.take();

            for (auto* parameter : reference.getParameters())
                expected.push_back (parameter->getValue());
        }

        // A host restores on the message thread; the menu bar's presets and compare do the same.
        processor->setStateInformation (block.getData(), (int) block.getSize());
        runOpenEditor();
        EXPECT_EQ (differences (expected), "") << "restored on the message thread";
        EXPECT_EQ (notifications.take().joinIntoString (", "), expectedNotifications.joinIntoString (", "));

        // The same once more from another thread, after a restore of the defaults.
        {
            PluginAudioProcessor fresh;
            juce::MemoryBlock freshState;
            fresh.getStateInformation (freshState);
            processor->setStateInformation (freshState.getData(), (int) freshState.getSize());
        }

        runOpenEditor();

        std::thread host ([this, &block] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();
        runOpenEditor();
        EXPECT_EQ (differences (expected), "") << "restored from another thread";

        EXPECT_TRUE (openedPages.empty());
        EXPECT_EQ (dialogs.shown, 0);
    }
}

//==============================================================================
TEST_F (EditorWritesNothing, ASwapClickAppliesTheEasyModeTableOnceAndAHoverNothing)
{
    startProcessor (false, { { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 }, { "easySlider1", 9 } });
    openEditor();
    runOpenEditor();
    notifications.take();

    auto& swap = *editor->slotEditor1->swapToggle->imageButton;
    const auto before = snapshot();

    // Hover, press and release without a click: nothing moves, off or on.
    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonOver, juce::Button::buttonNormal })
        swap.setState (state);

    runOpenEditor (2);
    EXPECT_EQ (differences (before), "") << "hover while off";
    EXPECT_EQ (notifications.take().joinIntoString (", "), "");

    // A click switches easy mode on: the switch and the table's place for 9, each written once.
    swap.triggerClick();
    runOpenEditor (2);
    EXPECT_EQ (plain ("swap1"), 1.0f);
    EXPECT_EQ (plain ("micAimX1"), 1.0f);
    EXPECT_EQ (plain ("micAimZ1"), 0.0f);
    EXPECT_EQ (plain ("micDegree1"), 1.0f);
    EXPECT_EQ (notifications.take().joinIntoString (", "),
               "swap1 gesture, swap1 changed, micAimZ1 changed, micAimX1 changed, micDegree1 changed");

    // Moved away by the host, then hovered while on: the table is not applied again.
    deliverFromHostThread ({ { "micAimX1", -3 } });
    runOpenEditor (2);
    notifications.take();
    const auto onBefore = snapshot();

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonOver, juce::Button::buttonNormal })
        swap.setState (state);

    runOpenEditor (2);
    EXPECT_EQ (differences (onBefore), "") << "hover while on";
    EXPECT_EQ (notifications.take().joinIntoString (", "), "");

    // The easy-mode slider moved by the user while on applies its place; switched off, nothing.
    editor->slotEditor1->easymodePanel->easyModeSlider->slider->setValue (0.0, juce::sendNotificationSync);
    runOpenEditor (2);
    EXPECT_EQ (plain ("easySlider1"), 0.0f);
    EXPECT_EQ (plain ("micAimX1"), 5.0f);
    EXPECT_EQ (plain ("micDegree1"), 0.0f);

    swap.triggerClick();
    runOpenEditor (2);
    EXPECT_EQ (plain ("swap1"), 0.0f);
    notifications.take();

    editor->slotEditor1->easymodePanel->easyModeSlider->slider->setValue (10.0, juce::sendNotificationSync);
    runOpenEditor (2);
    EXPECT_EQ (plain ("easySlider1"), 10.0f);
    EXPECT_EQ (plain ("micAimX1"), 5.0f);
    EXPECT_EQ (notifications.take().joinIntoString (", "), "easySlider1 changed");
}

TEST_F (EditorWritesNothing, StereoEffectsExcludeEachOtherOnlyWhenOneIsSwitchedOn)
{
    startProcessor (false, { { "wowfx", 1 }, { "magic", 1 } });
    openEditor();
    runOpenEditor();
    notifications.take();

    auto& wowfx = *editor->wowfxToggle->imageButton;
    auto& magic = *editor->magicToggle->imageButton;

    for (auto* button : { &wowfx, &magic })
        for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
            button->setState (state);

    runOpenEditor (2);
    EXPECT_EQ (plain ("wowfx"), 1.0f);
    EXPECT_EQ (plain ("magic"), 1.0f);
    EXPECT_EQ (notifications.take().joinIntoString (", "), "");

    // Switched off by a click, the other stays; switched on again, the other goes off.
    wowfx.triggerClick();
    runOpenEditor (2);
    EXPECT_EQ (plain ("wowfx"), 0.0f);
    EXPECT_EQ (plain ("magic"), 1.0f);

    wowfx.triggerClick();
    runOpenEditor (2);
    EXPECT_EQ (plain ("wowfx"), 1.0f);
    EXPECT_EQ (plain ("magic"), 0.0f);
}
