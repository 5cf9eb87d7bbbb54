/*
 * Tests that an open plugin editor writes no parameter and reports nothing to the host of its own
 * accord, and that a person's gestures write only what they should. The fixture installs a small
 * cabinet library in temporary folders, builds a processor over it (optionally on the shipped
 * presets and a restored state), and sends dialogs and opened URLs to counters while EditReports
 * records the processor's reports. Each test follows the same order: startProcessor, openEditor,
 * runOpenEditor, then notifications.take() to drop what opening reported. It then drives the
 * editor and compares a snapshot of normalized values and the new reports against what was
 * expected.
 */
#include "SlotEditorRig.h"
#include "common/EditReports.h"
#include "common/LockedHostThread.h"
#include "common/PendingMessages.h"
#include "PresetInstaller.h"

#include "editor/PluginEditor.h"
#include "editor/SlotTables.h"
#include "menubar/DialogLayer.h"

#include <algorithm>
#include <mutex>
#include <thread>

using SlotEditorRig::Library;

namespace
{
    /** The shipped default's cabinets (18 with "57", 8 with "545D"), the slots' own defaults, and
        cabinets with fewer microphones; 7 and 12 are not installed. */
    Library caseLibrary()
    {
        // Each entry is a cabinet number with the microphone names installed for it;
        // startProcessor hands this list to SlotEditorRig::install.
        return { { 18, { "57", "421M" } }, { 23, { "57", "545D" } }, { 8, { "57", "545D" } },
                 { 5, { "87" } }, { 30, { "57", "545D", "906" } } };
    }

    /** Counts every dialog, answering it at once; nothing here is a person asking for one. */
    struct NoDialogs : public kestrine::DialogLayer
    {
        // Every dialog call adds one here; the tests require it to stay at 0.
        int shown = 0;

        // The callback runs at once with 0, the cancel or no answer, so code waiting on a box goes
        // on instead of waiting for a person.
        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { ++shown; callback (0); }
        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { ++shown; callback (0); }
        void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override { ++shown; }
        // File choosers answer with an empty juce::File, as if nothing was chosen, and return no
        // OpenDialog to keep.
        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { ++shown; callback ({}); return {}; }
        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { ++shown; callback ({}); return {}; }
    };

    using Values = std::vector<std::pair<const char*, float>>;

    //==============================================================================
    class EditorWritesNothing : public ::testing::Test
    {
    protected:
        // Held by pointer so each startProcessor gets fresh folders; closeProcessor drops it last,
        // after the processor that reads them.
        std::unique_ptr<TestFolders> folders;
        NoDialogs dialogs;
        // Declared after dialogs, so it is built over a live object and destroyed before it.
        kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };
        std::vector<juce::URL> openedPages;
        // Every URL the code asks to open is recorded instead of opened; the tests require the
        // list to stay empty.
        kestrine::UrlOpener::ScopedOverride opener { [this] (const juce::URL& url) { openedPages.push_back (url); } };
        // Listens to the processor; the tests read its reports as "id gesture" and "id changed"
        // strings, and take() is also used to throw away earlier ones.
        EditReports notifications;
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PluginAudioProcessorEditor> editor;

        // Goes through closeProcessor so that the editor is destroyed before the processor it was
        // built over.
        void TearDown() override
        {
            closeProcessor();
        }

        void closeProcessor()
        {
            // The editor goes first because it holds references to the processor and its
            // valueTreeState.
            editor.reset();

            // The processor is null when no test started one; the listener is removed before
            // destruction so the notifications member hears nothing from a dying processor.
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
            // Closing first lets a test call this again and again in one loop, each time on fresh
            // folders and a fresh processor.
            closeProcessor();
            folders = std::make_unique<TestFolders>();
            SlotEditorRig::install (folders->irFolder(), caseLibrary());

            // Presets are installed only when the case asks, and a failed install fails the test
            // without stopping it.
            if (shippedPresets)
            {
                EXPECT_FALSE (PresetInstaller::installPresets (folders->settingsFolder()).failed);
            }

            // Built only after the library and presets are in place, so that it starts over them.
            processor = std::make_unique<PluginAudioProcessor>();

            // With no restored values there is no setStateInformation call at all, so the
            // processor keeps the state it starts in.
            if (! restored.empty())
            {
                // stateWith reads this new processor's own state, so only the listed values differ
                // from it.
                const auto block = stateWith (restored);
                processor->setStateInformation (block.getData(), (int) block.getSize());
            }

            // Added after the restore so that what construction and the restore report is never
            // counted; the checks start from here.
            processor->addListener (&notifications);
        }

        /** The processor's own state with some values replaced. */
        juce::MemoryBlock stateWith (const Values& values) const
        {
            // The XML holds one child per parameter with "id" and "value" attributes, which is
            // what the loop below edits.
            auto xml = processor->valueTreeState.copyState().createXml();

            for (const auto& [id, value] : values)
            {
                // A misspelled or unknown id fails the expectation and is skipped, and the rest of
                // the values still apply.
                auto* param = xml->getChildByAttribute ("id", id);
                EXPECT_NE (param, nullptr) << id;

                // Values are plain, not normalized: { "cabinets1", 7 } writes value="7", as the
                // check that plain (id) equals the value then confirms.
                if (param != nullptr)
                    param->setAttribute ("value", value);
            }

            juce::MemoryBlock block;
            // copyXmlToBinary gives the binary form that setStateInformation is fed by the
            // callers.
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            return block;
        }

        // Normalized values in getParameters order, so index i lines up with getParameterIndex in
        // replaced and with differences.
        std::vector<float> snapshot() const
        {
            std::vector<float> values;

            for (auto* parameter : processor->getParameters())
                values.push_back (parameter->getValue());

            return values;
        }

        // The current value in the parameter's own range, e.g. 55.0 for bass on the shipped
        // default; the id must exist, since nothing checks for null.
        float plain (const juce::String& id) const
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        /** Values with some replaced by plain values, as a host or a state sets them. */
        std::vector<float> replaced (std::vector<float> values, const juce::String& id, float plainValue) const
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            // E.g. replaced (v, "swap1", 1.0f) puts convertTo0to1 (1) at swap1's index and leaves
            // every other entry as it was.
            values[(size_t) parameter->getParameterIndex()] = parameter->convertTo0to1 (plainValue);
            return values;
        }

        // Applied in order, so when an id comes twice its last value wins.
        std::vector<float> replaced (std::vector<float> values, const Values& replacements) const
        {
            for (const auto& [id, value] : replacements)
                values = replaced (std::move (values), id, value);

            return values;
        }

        /** Where the editor shows easy mode or a stereo effect other than its parameter holds it. */
        std::string shownOtherwise() const
        {
            std::string text;

            // A held value of 0.5 or more counts as on; each mismatch adds one line naming the
            // control and what it shows.
            const auto compare = [&text] (const juce::String& what, bool shown, float held)
            {
                if (shown != (held >= 0.5f))
                    text += (what + (shown ? " shown on; " : " shown off; ")).toStdString();
            };

            // In each slot both the easy-mode panel and its overlay must follow that slot's swap
            // parameter.
            for (auto* slot : { editor->slotEditor1.get(), editor->slotEditor2.get() })
            {
                const auto easyMode = plain ("swap" + slot->slotText);
                compare ("easy-mode panel " + slot->slotText, slot->easymodePanel->isVisible(), easyMode);
                compare ("easy-mode overlay " + slot->slotText, slot->easyOverlay->isVisible(), easyMode);
            }

            compare ("wowfx", editor->wowfxToggle->imageButton->getToggleState(), plain ("wowfx"));
            compare ("magic", editor->magicToggle->imageButton->getToggleState(), plain ("magic"));
            return text;
        }

        /** Every parameter that differs, by ID and plain value. */
        std::string differences (const std::vector<float>& expected) const
        {
            std::string text;
            const auto& parameters = processor->getParameters();

            // Expects the vector in snapshot order and of the same length as getParameters.
            for (int i = 0; i < parameters.size(); ++i)
            {
                if (parameters[i]->getValue() == expected[(size_t) i])
                    continue;

                // Relies on every parameter being a RangedAudioParameter so its ID and plain
                // values can be printed.
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
                // Gives text such as "bass 55 -> 71; "; an empty string means every value matched,
                // which is what the tests compare against.
                text += (ranged->paramID + " " + juce::String (ranged->convertFrom0to1 (expected[(size_t) i]))
                         + " -> " + juce::String (ranged->convertFrom0to1 (parameters[i]->getValue())) + "; ").toStdString();
            }

            return text;
        }

        /** As a host runs an open editor: messages delivered and timer ticks, several times over. */
        void runOpenEditor (int ticks = 6)
        {
            // Each round first delivers queued messages and then ticks the timer, so anything a
            // tick posts arrives in the next round; the delivery after the loop flushes the last
            // tick.
            for (int i = 0; i < ticks; ++i)
            {
                deliverPendingMessages();
                editor->timerCallback();
            }

            deliverPendingMessages();
        }

        // Picks the thread the editor is built on, so the tests can cover both ways its
        // attachments first hear of values.
        enum class Builder { messageThread, lockedHostThread };

        void openEditor (Builder builder = Builder::messageThread)
        {
            if (builder == Builder::messageThread)
            {
                // Built straight away on the test's own thread, which plays the message thread.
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
            // values is captured by reference; the join below keeps it alive for the thread's
            // whole run.
            std::thread host ([this, &values]
            {
                for (const auto& [id, value] : values)
                {
                    auto* parameter = processor->valueTreeState.getParameter (id);
                    // Each value gets its own begin, set and end, so it reports "id gesture" and
                    // then "id changed", as the first test expects.
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    parameter->endChangeGesture();
                }
            });

            // Joined first so every value is set, then delivered so the notifications the editor
            // gets reach it before the caller checks.
            host.join();
            deliverPendingMessages();
        }

        /** Restores the processor's own state with some values replaced, on the message thread or
            from another thread, as hosts, presets and the compare do. */
        void restoreWith (const Values& values, bool fromAnotherThread)
        {
            // Built from the current state, so every parameter not listed keeps its present value
            // through the restore.
            const auto block = stateWith (values);
            // block is captured by reference; it lives until the end of this function, by which
            // point the thread has been joined.
            const auto restore = [this, &block] { processor->setStateInformation (block.getData(), (int) block.getSize()); };

            if (! fromAnotherThread)
            {
                restore();
                return;
            }

            // The restore runs on its own thread and is joined, and then its queued messages are
            // delivered.
            std::thread host (restore);
            host.join();
            deliverPendingMessages();
        }
    };

    struct StateCase
    {
        const char* name;
        bool shippedPresets;
        Values restored;
    };

    // These values are set before the editor opens; cabinets 7 and 12 are not in caseLibrary, so
    // those cases open on cabinets that are not installed.
    const StateCase stateCases[] = {
        { "the shipped default preset", true, {} },
        { "easy mode on away from its table", false, { { "swap1", 1 }, { "micAimX1", 6 }, { "easySlider1", 9 } } },
        { "easy mode on in both slots", false, { { "swap1", 1 }, { "easySlider1", 0 }, { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 },
                                                 { "swap2", 1 }, { "easySlider2", 10 }, { "micAimX2", 6 }, { "micAimZ2", -1 }, { "micDegree2", 1 } } },
        { "stored cabinets that are not installed", false, { { "cabinets1", 7 }, { "cabinets2", 12 } } },
        { "an uninstalled cabinet with a microphone its substitute lacks", false, { { "cabinets1", 7 }, { "microphones1", 1 } } },
        { "microphones the stored cabinets lack", false, { { "cabinets1", 5 }, { "microphones1", 0 }, { "cabinets2", 23 }, { "microphones2", 1 } } },
        { "wowfx and magic both on", false, { { "wowfx", 1 }, { "magic", 1 } } },
        { "off-centre microphones in both slots", false, { { "micAimX1", -5 }, { "micAimZ1", -2 }, { "micDegree1", 2 },
                                                           { "micAimX2", 4 }, { "micAimZ2", -1 }, { "micDegree2", 1 } } },
        { "545D on a cabinet that has it", false, { { "cabinets2", 8 }, { "microphones2", 8 }, { "micAimX2", 2 }, { "micAimZ2", -1 } } },
        { "an export target", false, { { "export", 4 } } },
    };

    /** Host automation that asks for no reaction of the editor: tone, levels, positions and cuts. */
    const Values hostChanges = { { "bass", 71 }, { "mix", 64 }, { "listen", 1 }, { "volume1", 33 }, { "lowcut2", 12 },
                                 { "micAimX1", 2 }, { "micAimZ2", -2 }, { "micDegree1", 1 }, { "pan2", -20 } };
}

//==============================================================================
TEST_F (EditorWritesNothing, OpeningRunningAndClosingTheEditorKeepsEveryParameter)
{
    // Every state case runs once for each way of building the editor, each on a fresh processor.
    for (auto builder : { Builder::messageThread, Builder::lockedHostThread })
    {
        for (const auto& c : stateCases)
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (builder == Builder::messageThread ? "built on the message thread" : "built on a host thread under the lock");
            startProcessor (c.shippedPresets, c.restored);

            if (c.shippedPresets)
            {
                // The shipped default sets bass to 55, so any other value means the preset did not
                // load and the rest of the case would test the wrong state.
                ASSERT_EQ (plain ("bass"), 55.0f) << "the shipped default preset was not applied";
            }

            for (const auto& [id, value] : c.restored)
                ASSERT_EQ (plain (id), value) << id;

            const auto before = snapshot();

            openEditor (builder);
            runOpenEditor();
            // Opening and running must change no value and report nothing at all.
            EXPECT_EQ (differences (before), "") << "after opening";
            EXPECT_EQ (notifications.take().joinIntoString (", "), "") << "after opening";

            // The host moves some controls meanwhile; the editor follows and adds nothing.
            deliverFromHostThread (hostChanges);
            runOpenEditor();

            // Expected is the snapshot from before opening with only the host's values changed, at
            // their normalized values.
            auto expected = before;
            juce::StringArray hostsOwn;

            for (const auto& [id, value] : hostChanges)
            {
                auto* parameter = processor->valueTreeState.getParameter (id);
                expected[(size_t) parameter->getParameterIndex()] = parameter->convertTo0to1 (value);
                // Each host change reports its gesture and then its change, in the order of
                // hostChanges; any other report would be the editor's own.
                hostsOwn.add (juce::String (id) + " gesture");
                hostsOwn.add (juce::String (id) + " changed");
            }

            EXPECT_EQ (differences (expected), "") << "after host changes";
            EXPECT_EQ (notifications.take().joinIntoString (", "), hostsOwn.joinIntoString (", ")) << "after host changes";

            // Closing the editor, then delivering what is left, must also write and report
            // nothing.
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
        // The shipped default case restores nothing, so it has nothing to check here.
        if (c.restored.empty())
            continue;

        SCOPED_TRACE (c.name);
        startProcessor (false, {});
        openEditor();
        runOpenEditor();
        // Drops what startup and opening reported, so only the restore's reports are compared.
        notifications.take();

        // What the restore brings and tells the host, as a processor without an editor takes it.
        const auto block = stateWith (c.restored);
        std::vector<float> expected;
        juce::StringArray expectedNotifications;
        {
            // A processor with no editor, built over the same library, shows what the restore
            // alone sets and reports; the open editor must match it exactly.
            PluginAudioProcessor reference;
            EditReports referenceNotifications;
            reference.addListener (&referenceNotifications);
            reference.setStateInformation (block.getData(), (int) block.getSize());
            // The listener is removed before the reference processor and its recorder go out of
            // scope.
            reference.removeListener (&referenceNotifications);
            expectedNotifications = referenceNotifications.take();

            for (auto* parameter : reference.getParameters())
                expected.push_back (parameter->getValue());
        }

        // A host restores on the message thread; the menu bar's presets and compare do the same.
        processor->setStateInformation (block.getData(), (int) block.getSize());
        // The editor gets its messages and ticks after the restore, and must not change what the
        // restore set.
        runOpenEditor();
        EXPECT_EQ (differences (expected), "") << "restored on the message thread";
        // The reports must be the reference's exactly, so the editor added none and dropped none.
        EXPECT_EQ (notifications.take().joinIntoString (", "), expectedNotifications.joinIntoString (", "));

        // The same once more from another thread, after a restore of the defaults.
        {
            // A fresh processor's state is restored first so that the second restore really
            // changes values again instead of writing values that are already held.
            PluginAudioProcessor fresh;
            juce::MemoryBlock freshState;
            fresh.getStateInformation (freshState);
            processor->setStateInformation (freshState.getData(), (int) freshState.getSize());
        }

        runOpenEditor();

        // The restore runs on another thread; runOpenEditor then delivers what it posted.
        std::thread host ([this, &block] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();
        runOpenEditor();
        // Only values are compared here; the reports of the two restores in a row are not checked.
        EXPECT_EQ (differences (expected), "") << "restored from another thread";

        EXPECT_TRUE (openedPages.empty());
        EXPECT_EQ (dialogs.shown, 0);
    }
}

//==============================================================================
namespace
{
    /** A change that reaches an open editor from the parameter side, over the values it opened on. */
    struct ParameterSideCase
    {
        const char* name;
        Values opened;
        Values changed;
    };

    // opened is set before the editor opens; changed then comes in by host automation or by a
    // restore, and only those values may change.
    const ParameterSideCase parameterSideCases[] = {
        { "easy mode switched on with the microphone away from its place",
          { { "micAimX1", -5 }, { "micAimZ1", -2 }, { "micDegree1", 2 }, { "easySlider1", 9 } },
          { { "swap1", 1 } } },
        { "easy mode switched on in both slots with a stored position", {},
          { { "swap1", 1 }, { "easySlider1", 0 }, { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 },
            { "micAimX2", 6 }, { "micAimZ2", -1 }, { "micDegree2", 1 }, { "easySlider2", 10 }, { "swap2", 1 } } },
        { "the easy-mode slider moved while easy mode is on",
          { { "swap2", 1 }, { "easySlider2", 10 }, { "micAimX2", -4 }, { "micAimZ2", -1 }, { "micDegree2", 2 } },
          { { "easySlider2", 2 } } },
        { "the easy-mode slider moved as easy mode is switched on",
          { { "easySlider1", 3 }, { "micAimX1", 6 }, { "micAimZ1", -2 } },
          { { "easySlider1", 8 }, { "swap1", 1 } } },
        { "both stereo effects switched on", {}, { { "wowfx", 1 }, { "magic", 1 } } },
        { "magic switched on while wowfx is on", { { "wowfx", 1 } }, { { "magic", 1 } } },
        { "wowfx switched on while magic is on", { { "magic", 1 } }, { { "wowfx", 1 } } },
        { "an export target", {}, { { "export", 4 } } },
        { "another export target over a stored one", { { "export", 2 } }, { { "export", 11 } } },
    };

    // The three ways a value can arrive without a person touching the editor.
    enum class Delivery { hostAutomation, restoreOnMessageThread, restoreFromAnotherThread };
}

TEST_F (EditorWritesNothing, WhatTheHostOrARestoreSetsStaysAsItWasSet)
{
    const std::pair<Delivery, const char*> deliveries[] = { { Delivery::hostAutomation, "host automation from another thread" },
                                                            { Delivery::restoreOnMessageThread, "a restore on the message thread" },
                                                            { Delivery::restoreFromAnotherThread, "a restore from another thread" } };

    // Every case is run for each delivery on a fresh processor and editor.
    for (const auto& [delivery, deliveryName] : deliveries)
    {
        for (const auto& c : parameterSideCases)
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (deliveryName);
            startProcessor (false, c.opened);
            openEditor();
            runOpenEditor();
            notifications.take();

            // Only the changed values differ; in particular, switching swap on from the host or a
            // state must not move the microphone to the easy-mode place.
            const auto expected = replaced (snapshot(), c.changed);

            if (delivery == Delivery::hostAutomation)
                deliverFromHostThread (c.changed);
            else
                restoreWith (c.changed, delivery == Delivery::restoreFromAnotherThread);

            runOpenEditor();
            EXPECT_EQ (differences (expected), "");
            // The shown easy-mode panels and effect toggles must agree with the values that came
            // in.
            EXPECT_EQ (shownOtherwise(), "");

            // The host hears of nothing but what it or the state changed.
            juce::StringArray changedIds;

            for (const auto& [id, value] : c.changed)
                changedIds.add (id);

            // The id is the text before the first space, e.g. "swap1" from "swap1 changed"; every
            // report must name an id the case changed.
            for (const auto& notification : notifications.take())
                EXPECT_TRUE (changedIds.contains (notification.upToFirstOccurrenceOf (" ", false, false))) << notification;

            EXPECT_TRUE (openedPages.empty());
            EXPECT_EQ (dialogs.shown, 0);
        }
    }
}

//==============================================================================
namespace
{
    // Builds a one-click event at where, in target's own coordinates, with no modifiers, the
    // default pressure and tilt, and the same point and time used as the press position, with no
    // drag.
    juce::MouseEvent mouseOn (juce::Component& target, juce::Point<float> where)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, where, now, 1, false);
    }

    /** The point on a slider's track where it shows a value. */
    juce::Point<float> pointOf (juce::Slider& slider, double value)
    {
        // getPositionOfValue gives the pixel along the slider's axis; the other coordinate is the
        // middle of the slider across it.
        const auto along = slider.getPositionOfValue (value);
        return slider.isVertical() ? juce::Point<float> ((float) slider.getWidth() / 2.0f, along)
                                   : juce::Point<float> (along, (float) slider.getHeight() / 2.0f);
    }

    juce::Slider& easySlider (SlotEditor& slot) { return *slot.easymodePanel->easyModeSlider->slider; }

    /** A person switching easy mode on or moving its slider in one slot panel. */
    struct EasyModeGesture
    {
        const char* name;
        int slot;
        Values opened;
        std::function<void (SlotEditor&)> gesture;
    };

    // Each gesture's opened values give its slider a known start, and the test adds an off-centre
    // microphone on top; the swap clicks start with easy mode off, and the slider gestures start
    // with it on.
    const EasyModeGesture easyModeGestures[] = {
        { "a click on the slot panel's switch", 1, { { "easySlider1", 9 } },
          [] (SlotEditor& slot) { slot.swapToggle->imageButton->triggerClick(); } },
        { "a click on the easy-mode panel's switch", 2, { { "easySlider2", 0 } },
          [] (SlotEditor& slot) { slot.easymodePanel->easyModeSwap->imageButton->triggerClick(); } },
        { "a drag of the slider", 1, { { "swap1", 1 }, { "easySlider1", 10 } },
          [] (SlotEditor& slot)
          {
              auto& slider = easySlider (slot);
              // Pressed where 10 is shown, then dragged and released where 2 is, so the value
              // changes only through the drag.
              slider.mouseDown (mouseOn (slider, pointOf (slider, 10.0)));
              slider.mouseDrag (mouseOn (slider, pointOf (slider, 2.0)));
              slider.mouseUp (mouseOn (slider, pointOf (slider, 2.0)));
          } },
        { "a click on the slider's track", 2, { { "swap2", 1 }, { "easySlider2", 10 } },
          [] (SlotEditor& slot)
          {
              auto& slider = easySlider (slot);
              // Pressed and released at the same point, where 6 is shown, with no drag between.
              slider.mouseDown (mouseOn (slider, pointOf (slider, 6.0)));
              slider.mouseUp (mouseOn (slider, pointOf (slider, 6.0)));
          } },
        { "the mouse wheel over the slider", 1, { { "swap1", 1 }, { "easySlider1", 3 } },
          [] (SlotEditor& slot)
          {
              auto& slider = easySlider (slot);
              // One wheel step of 1.0 on the vertical axis, not reversed, not smooth and not
              // inertial.
              slider.mouseWheelMove (mouseOn (slider, pointOf (slider, 3.0)), { 0.0f, 1.0f, false, false, false });
          } },
        { "an arrow key on the slider", 2, { { "swap2", 1 }, { "easySlider2", 3 } },
          [] (SlotEditor& slot) { easySlider (slot).keyPressed (juce::KeyPress (juce::KeyPress::downKey)); } },
        { "a double click on the slider", 1, { { "swap1", 1 }, { "easySlider1", 10 } },
          [] (SlotEditor& slot)
          {
              auto& slider = easySlider (slot);
              slider.mouseDoubleClick (mouseOn (slider, pointOf (slider, 10.0)));
          } },
        { "a value its owner puts on the slider", 2, { { "swap2", 1 }, { "easySlider2", 4 } },
          [] (SlotEditor& slot) { easySlider (slot).setValue (7.0, juce::sendNotificationSync); } },
    };
}

TEST_F (EditorWritesNothing, APersonsEasyModeGesturePutsTheMicrophoneAtItsPlaceOnce)
{
    for (const auto& g : easyModeGestures)
    {
        SCOPED_TRACE (g.name);
        // The slot number as text, used to build ids such as "swap1" or "micAimX2".
        const juce::String n (g.slot);

        // The microphone starts away from every easy-mode place, which are all at distance 0.
        auto opened = g.opened;
        const Values awayFromEveryPlace = g.slot == 1 ? Values { { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 } }
                                                      : Values { { "micAimX2", -6 }, { "micAimZ2", -2 }, { "micDegree2", 2 } };
        // The away-from-place values are added after the gesture's own, so they take effect for
        // every gesture.
        opened.insert (opened.end(), awayFromEveryPlace.begin(), awayFromEveryPlace.end());
        startProcessor (false, opened);
        openEditor();
        runOpenEditor();
        notifications.take();

        const auto before = snapshot();
        auto& slot = g.slot == 1 ? *editor->slotEditor1 : *editor->slotEditor2;
        g.gesture (slot);
        // Two rounds are enough for the gesture's messages and the ticks they cause.
        runOpenEditor (2);

        // Whatever value the gesture left is read back; the shown slider must agree with it.
        const auto easy = (int) plain ("easySlider" + n);
        EXPECT_EQ (easy, (int) easySlider (slot).getValue());
        // The table must hold a place for that slider value, or the expected values below could
        // not be built.
        const auto place = SlotTables::easyModePosition (easy);
        ASSERT_TRUE (place.has_value());

        // Expected: easy mode on, the slider's value, micAimZ at 0, and micAimX and micDegree from
        // the table, with every other value as before.
        auto expected = replaced (before, "swap" + n, 1.0f);
        expected = replaced (std::move (expected), "easySlider" + n, (float) easy);
        expected = replaced (std::move (expected), "micAimZ" + n, 0.0f);
        expected = replaced (std::move (expected), "micAimX" + n, (float) place->micAimX);
        expected = replaced (std::move (expected), "micDegree" + n, (float) place->micDegree);
        EXPECT_EQ (differences (expected), "");
        EXPECT_EQ (shownOtherwise(), "");

        // The table is applied once for the gesture: no microphone parameter is written twice.
        const auto reported = notifications.take();

        for (const juce::String stem : { "micAimZ", "micAimX", "micDegree" })
        {
            // Counts the "changed" reports for one microphone parameter; 0 is allowed for a value
            // that is already at its place.
            const auto writes = std::count (reported.begin(), reported.end(), stem + n + " changed");
            EXPECT_LE (writes, 1) << stem;
        }

        EXPECT_TRUE (openedPages.empty());
    }
}

TEST_F (EditorWritesNothing, HoveringTheSwapSwitchOrMovingTheSliderWhileEasyModeIsOffMovesNoMicrophone)
{
    startProcessor (false, { { "micAimX1", -6 }, { "micAimZ1", -2 }, { "micDegree1", 2 }, { "easySlider1", 9 } });
    openEditor();
    runOpenEditor();
    notifications.take();

    auto& swap = *editor->slotEditor1->swapToggle->imageButton;

    // Hover, press and release without a click, off and then on: nothing moves.
    for (auto easyMode : { 0.0f, 1.0f })
    {
        // easy mode is set from the host thread, and what that reports is dropped before the hover
        // is tried.
        deliverFromHostThread ({ { "swap1", easyMode } });
        runOpenEditor (2);
        notifications.take();
        const auto before = snapshot();

        // setState only moves the button through its hover and press looks; no click is made.
        for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonOver, juce::Button::buttonNormal })
            swap.setState (state);

        runOpenEditor (2);
        EXPECT_EQ (differences (before), "") << "easy mode " << easyMode;
        EXPECT_EQ (notifications.take().joinIntoString (", "), "") << "easy mode " << easyMode;
    }

    // Switched off, the slider a person moves writes only itself.
    swap.triggerClick();
    runOpenEditor (2);
    // The loop ends with easy mode on, so this click switches it off.
    ASSERT_EQ (plain ("swap1"), 0.0f);
    notifications.take();
    const auto off = snapshot();

    // With easy mode off, moving the slider may change only easySlider1, and it must report
    // nothing else.
    easySlider (*editor->slotEditor1).setValue (10.0, juce::sendNotificationSync);
    runOpenEditor (2);
    EXPECT_EQ (differences (replaced (off, "easySlider1", 10.0f)), "");
    EXPECT_EQ (notifications.take().joinIntoString (", "), "easySlider1 changed");
}

//==============================================================================
namespace
{
    /** A person's click on one of the stereo effects. */
    struct EffectClick
    {
        const char* name;
        Values opened;
        const char* clicked;
        Values written;
    };

    // written lists only the values the click should change: switching one effect on switches the
    // other off, while switching one off leaves the other as it was.
    const EffectClick effectClicks[] = {
        { "wowfx switched on while magic is on", { { "magic", 1 } }, "wowfx", { { "wowfx", 1 }, { "magic", 0 } } },
        { "magic switched on while wowfx is on", { { "wowfx", 1 } }, "magic", { { "wowfx", 0 }, { "magic", 1 } } },
        { "wowfx switched off while both are on", { { "wowfx", 1 }, { "magic", 1 } }, "wowfx", { { "wowfx", 0 } } },
        { "magic switched off while both are on", { { "wowfx", 1 }, { "magic", 1 } }, "magic", { { "magic", 0 } } },
        { "magic switched on alone", {}, "magic", { { "magic", 1 } } },
    };
}

TEST_F (EditorWritesNothing, AClickSwitchingAStereoEffectOnSwitchesTheOtherOff)
{
    for (const auto& c : effectClicks)
    {
        SCOPED_TRACE (c.name);
        startProcessor (false, c.opened);
        openEditor();
        runOpenEditor();
        notifications.take();

        // The button is picked by the case's name; any name but "wowfx" picks magic.
        auto& button = *(juce::String (c.clicked) == "wowfx" ? editor->wowfxToggle : editor->magicToggle)->imageButton;
        const auto before = snapshot();

        // Hover, press and release without a click write nothing.
        for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
            button.setState (state);

        runOpenEditor (2);
        // Hover and press states alone must change no value.
        EXPECT_EQ (differences (before), "") << "hover";

        button.triggerClick();
        runOpenEditor (2);
        // After the click, only the values in written differ from the snapshot, and the shown
        // toggles must match them.
        EXPECT_EQ (differences (replaced (before, c.written)), "");
        EXPECT_EQ (shownOtherwise(), "");
    }
}
