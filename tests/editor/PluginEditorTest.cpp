/*
 * Builds a processor and its editor over a test library in which only the two default slot
 * cabinets are installed. The tests drive the editor by setting parameters, calling timerCallback
 * by hand and running the message loop so that asynchronous updates arrive. They cover the fixed
 * layout and child order, a first paint that decodes only visible pictures, the output and slot
 * meters, and the stereo effect toggles. They also cover the value pop-up, the export selector,
 * the arrow pad, the touch area and the restore of a saved state. CountingDialogs answers every
 * dialog at once, so no test opens a real window.
 */
#include "dsp/EngineRig.h"
#include "editor/BackgroundPicture.h"
#include "editor/PluginEditor.h"
#include "editor/ValuePopupText.h"
#include "library/PositionId.h"
#include "menubar/DialogLayer.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** Answers every save dialog at once with no file and counts them. */
    struct CountingDialogs : public kestrine::DialogLayer
    {
        // The tests read these: saves counts save dialogs, messages counts message boxes.
        int saves = 0, messages = 0;

        // Any question is answered at once with result 0.
        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override { ++messages; }
        // Each save dialog is answered with an empty File, so an export started here writes
        // nothing.
        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override
        {
            ++saves;
            callback ({});
            return {};
        }
        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { callback ({}); return {}; }
    };

    // A meter's lit segments are its visible children, so the count runs from 0 up to its number
    // of children.
    int litSegments (const juce::Component& meter)
    {
        int lit = 0;

        for (auto* segment : meter.getChildren())
            lit += segment->isVisible() ? 1 : 0;

        return lit;
    }

    // Runs the message loop for the given time so that asynchronous parameter and selector updates
    // arrive before the next check.
    void deliverAsyncUpdates (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    class EditorTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        CountingDialogs dialogs;
        kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PluginAudioProcessorEditor> editor;

        // Every test starts with an open editor on a fresh processor.
        void SetUp() override
        {
            // The two default slots are installed; every other cabinet is not.
            EngineRig::writeDefaultSlotArchives (folders.irFolder());
            processor = std::make_unique<PluginAudioProcessor>();
            openEditor();
        }

        /** Plays once and loads both slots, so that the engine has rendered. */
        void render()
        {
            // The engine is prepared at 48000 Hz with 512-sample blocks before the slots load.
            processor->prepareToPlay (48000.0, 512);

            // Each slot loads from its own parameters, read as plain values: cabinet, microphone
            // and a position built from aim Z, aim X and degree.
            for (const auto* slot : { "1", "2" })
            {
                const juce::String text (slot);
                processor->dspEngine->loadIR ((int) parameter ("cabinets" + text), (int) parameter ("microphones" + text),
                                              positionId ((int) parameter ("micAimZ" + text), (int) parameter ("micAimX" + text),
                                                          (int) parameter ("micDegree" + text)),
                                              text);
            }
        }

        void TearDown() override
        {
            // The editor goes before the processor it was built on.
            editor.reset();
            processor.reset();
        }

        void openEditor()
        {
            // The old editor is destroyed before the new one is built, so only one editor exists
            // on the processor at any time.
            editor.reset();
            editor = std::make_unique<PluginAudioProcessorEditor> (*processor, processor->valueTreeState);
        }

        void setParameter (const char* id, float plainValue)
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            // convertTo0to1 turns the plain value into the normalised one that
            // setValueNotifyingHost takes, so callers pass values such as 49 for bass.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        // Plain value, not normalised.
        float parameter (const juce::String& id) const { return processor->valueTreeState.getRawParameterValue (id)->load(); }

        void useOutput (const juce::AudioChannelSet& output)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (output);
            // In this void helper a failed ASSERT ends only the helper; the test carries on with
            // the layout unchanged.
            ASSERT_TRUE (processor->setBusesLayout (layout));
        }
    };
}

//==============================================================================
TEST_F (EditorTest, FixedSizeWithOneContentChild)
{
    // 1163 × 541 is the 47-pixel menu bar plus the 494-pixel background below it.
    EXPECT_EQ (editor->getWidth(), 1163);
    EXPECT_EQ (editor->getHeight(), 541);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->resizableCorner, nullptr);
    // Every control sits under contentComponent, which fills the whole editor.
    EXPECT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->getChildComponent (0), editor->contentComponent.get());
    EXPECT_EQ (editor->contentComponent->getBounds(), juce::Rectangle<int> (0, 0, 1163, 541));
}

// The first paint decodes only what it shows: the background at the size it is shown, and no
// picture of a hidden overlay or easy-mode panel; those decode when they first show.
TEST_F (EditorTest, TheFirstPaintDecodesOnlyWhatItShows)
{
    // The background is decoded at the size it is shown, not at the stored picture's size.
    EXPECT_EQ (editor->backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 1163, 494));
    EXPECT_EQ (editor->backgroundComponent.getImage().getBounds(), editor->backgroundComponent.getLocalBounds());

    juce::Image image (juce::Image::ARGB, 1163, 541, true);
    {
        juce::Graphics g (image);
        // Paints everything the editor would show, so any picture a first paint decodes has been
        // decoded by now.
        editor->paintEntireComponent (g, true);
    }

    // The overlays and easy-mode panels are hidden at first, so none of their pictures may be
    // decoded yet.
    for (auto* slot : { editor->slotEditor1.get(), editor->slotEditor2.get() })
    {
        EXPECT_FALSE (slot->bypassOverlay->hasDecodedPicture()) << slot->slotText;
        EXPECT_FALSE (slot->easyOverlay->hasDecodedPicture()) << slot->slotText;
        EXPECT_FALSE (slot->easymodePanel->hasDecodedPicture()) << slot->slotText;
    }

    // The shown background is the compiled-in picture at half size: the decoder's own scaling
    // stays within a few levels of a careful resampling of the whole picture.
    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::editorBackground);
    const auto full = juce::ImageFileFormat::loadFrom (bytes.data, (size_t) bytes.size);
    // The stored picture is twice the shown size; 989 halves to 494.5, shown as 494 rows.
    ASSERT_EQ (full.getBounds(), juce::Rectangle<int> (0, 0, 2326, 989));
    const auto resampled = full.rescaled (1163, 494, juce::Graphics::highResamplingQuality);
    double difference = 0.0;

    // Samples every third pixel: 165 rows (0 to 492) by 388 columns (0 to 1161), the counts the
    // divisor below uses.
    for (int y = 0; y < 494; y += 3)
    {
        for (int x = 0; x < 1163; x += 3)
        {
            const auto a = editor->backgroundImage.getPixelAt (x, y), b = resampled.getPixelAt (x, y);
            difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    }

    // The mean difference per sampled colour channel, out of 255 levels, must stay under 4.
    EXPECT_LT (difference / (3.0 * (494 / 3 + 1) * (1163 / 3 + 1)), 4.0);

    // A slot switched to easy mode and bypassed shows its pictures.
    setParameter ("swap1", 1.0f);
    setParameter ("bypass2", 1.0f);
    // The editor hears the parameter changes asynchronously, so the pictures decode only once the
    // message loop has run.
    deliverAsyncUpdates();
    EXPECT_TRUE (editor->slotEditor1->easymodePanel->hasDecodedPicture());
    EXPECT_TRUE (editor->slotEditor1->easyOverlay->hasDecodedPicture());
    EXPECT_TRUE (editor->slotEditor2->bypassOverlay->hasDecodedPicture());
}

TEST_F (EditorTest, LayoutOfEveryChildBottomToTop)
{
    struct Row { const char* name; juce::Component* child; juce::Rectangle<int> bounds; };

    auto& e = *editor;
    // Rows follow child order, first child lowest, so the menu bar is painted last and lies over
    // everything else; the slots start at y 60, below the menu bar's 47.
    const Row rows[] = {
        { "background",     &e.backgroundComponent,   { 0, 47, 1163, 494 } },
        { "slotEditor1",    e.slotEditor1.get(),     { 6, 60, 483, 476 } },
        { "slotEditor2",    e.slotEditor2.get(),     { 671, 60, 483, 476 } },
        { "bassKnob",       e.bassKnob.get(),        { 493, 103, 52, 65 } },
        { "midKnob",        e.midKnob.get(),         { 555, 130, 52, 65 } },
        { "trebleKnob",     e.trebleKnob.get(),      { 615, 103, 52, 65 } },
        { "freqKnob",       e.freqKnob.get(),        { 493, 195, 52, 65 } },
        { "gainKnob",       e.gainKnob.get(),        { 615, 195, 52, 65 } },
        { "volumeKnob",     e.volumeKnob.get(),      { 549, 273, 63, 70 } },
        { "listenToggle",   e.listenToggle.get(),    { 548, 222, 64, 30 } },
        { "mixSlider",      e.mixSlider.get(),       { 486, 398, 187, 32 } },
        { "magicToggle",    e.magicToggle.get(),     { 580, 349, 87, 41 } },
        { "wowfxToggle",    e.wowfxToggle.get(),     { 487, 349, 87, 41 } },
        { "exportSelector", e.exportSelector.get(),  { 527, 492, 93, 38 } },
        { "leftMeter",      e.leftMeter.get(),       { 493, 453, 171, 14 } },
        { "rightMeter",     e.rightMeter.get(),      { 493, 471, 171, 14 } },
        { "menuBar",        e.menuBar.get(),         { 0, 0, 1163, 47 } },
    };

    // A child added to the content without a row here fails this count.
    ASSERT_EQ (e.contentComponent->getNumChildComponents(), (int) std::size (rows));

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ (e.contentComponent->getChildComponent (i), row.child) << row.name << " is not child " << i;
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.name;
        EXPECT_TRUE (row.child->isVisible()) << row.name;
    }
}

//==============================================================================
TEST_F (EditorTest, OutputLevelsLightTheirSegments)
{
    struct Row { float decibels; int segments; };

    // One segment per threshold, lit at the threshold itself: -60, -50, -40, -30, -24, -18, -12,
    // -6, -3, 0 and 3 dB; -60.01 lights none, -0.01 stops at 9, and anything from 3 dB up lights
    // all 11.
    const Row rows[] = {
        { -100.0f, 0 }, { -60.01f, 0 }, { -60.0f, 1 }, { -50.0f, 2 }, { -40.0f, 3 }, { -30.0f, 4 }, { -24.0f, 5 },
        { -18.0f, 6 }, { -12.0f, 7 }, { -6.0f, 8 }, { -3.0f, 9 }, { -0.01f, 9 }, { 0.0f, 10 }, { 3.0f, 11 }, { 20.0f, 11 },
    };

    for (const auto& row : rows)
    {
        processor->outputLevelLeftDb = row.decibels;
        // The right meter is held silent to show that the left level does not reach it.
        processor->outputLevelRightDb = -100.0f;
        // timerCallback is called directly instead of waiting for the editor's timer.
        editor->timerCallback();
        EXPECT_EQ (litSegments (*editor->leftMeter), row.segments) << row.decibels;
        EXPECT_EQ (litSegments (*editor->rightMeter), 0) << row.decibels;

        processor->outputLevelRightDb = row.decibels;
        editor->timerCallback();
        EXPECT_EQ (litSegments (*editor->rightMeter), row.segments) << row.decibels;
    }
}

TEST_F (EditorTest, StereoEffectsFollowTheOutputAfterEachPreparation)
{
    useOutput (juce::AudioChannelSet::mono());
    // Preparing for a mono output disables both stereo effects at the next tick, and that tick
    // consumes playbackPrepared.
    processor->prepareToPlay (48000.0, 256);
    editor->timerCallback();
    EXPECT_FALSE (editor->wowfxToggle->isEnabled());
    EXPECT_FALSE (editor->magicToggle->isEnabled());
    EXPECT_FALSE (editor->wowfxToggle->imageButton->isEnabled());
    EXPECT_FALSE (processor->playbackPrepared.load());

    // An editor opened later over the same mono output, with the flag long consumed.
    openEditor();
    // The new editor disables the toggles from the current output alone, with the flag already
    // cleared.
    EXPECT_FALSE (editor->wowfxToggle->isEnabled());
    EXPECT_FALSE (editor->magicToggle->isEnabled());

    useOutput (juce::AudioChannelSet::stereo());
    processor->prepareToPlay (48000.0, 256);
    editor->timerCallback();
    // A later stereo preparation enables them again at the next tick.
    EXPECT_TRUE (editor->wowfxToggle->isEnabled());
    EXPECT_TRUE (editor->magicToggle->isEnabled());
}

//==============================================================================
TEST_F (EditorTest, StereoEffectsExcludeEachOther)
{
    // The image buttons are toggled with notification, as a click would, so the parameters follow
    // them.
    auto& wowfx = *editor->wowfxToggle->imageButton;
    auto& magic = *editor->magicToggle->imageButton;

    magic.setToggleState (true, juce::sendNotification);
    ASSERT_EQ (parameter ("magic"), 1.0f);

    // Turning wowfx on turns magic off, in button and parameter alike; the reverse is checked
    // below.
    wowfx.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (wowfx.getToggleState());
    EXPECT_FALSE (magic.getToggleState());
    EXPECT_EQ (parameter ("wowfx"), 1.0f);
    EXPECT_EQ (parameter ("magic"), 0.0f);

    magic.setToggleState (true, juce::sendNotification);
    EXPECT_FALSE (wowfx.getToggleState());
    EXPECT_EQ (parameter ("wowfx"), 0.0f);
    EXPECT_EQ (parameter ("magic"), 1.0f);
}

//==============================================================================
TEST_F (EditorTest, ValuePopupShowsWhileAGlobalControlMovesAndGoesAtDragEnd)
{
    // A bass value of 49 reads -0.1dB, with one decimal.
    setParameter ("bass", 49.0f);
    EXPECT_TRUE (editor->knobPopupVisible);
    EXPECT_EQ (editor->valuePopupText, "-0.1dB");
    // The pop-up sits 1 px right of and 13 px above the knob that moved.
    EXPECT_EQ (editor->popupX, editor->bassKnob->getX() + 1);
    EXPECT_EQ (editor->popupY, editor->bassKnob->getY() - 13);

    // The pop-up follows the last move, volume at 50, shown with two decimals as 0.00dB and placed
    // 7 px right of the volume knob.
    setParameter ("volume", 50.0f);
    setParameter ("volume", 51.0f);
    setParameter ("volume", 50.0f);
    EXPECT_EQ (editor->valuePopupText, "0.00dB");
    EXPECT_EQ (editor->popupX, editor->volumeKnob->getX() + 7);

    // The end of a drag hides the knob pop-up.
    editor->volumeKnob->slider->onDragEnd();
    EXPECT_FALSE (editor->knobPopupVisible);

    // Mix at 0 gives all to slot 1 and shows the mix pop-up, which has its own flag apart from the
    // knob pop-up's.
    setParameter ("mix", 0.0f);
    EXPECT_TRUE (editor->mixPopupVisible);
    EXPECT_EQ (editor->valuePopupText, "S1:100% S2:0%");

    // A state save or restore takes the pop-up away at the next tick.
    juce::MemoryBlock state;
    // The tick after a state save clears stateSyncPending and takes the mix pop-up away.
    processor->getStateInformation (state);
    editor->timerCallback();
    EXPECT_FALSE (editor->mixPopupVisible);
    EXPECT_FALSE (processor->stateSyncPending.load());
}

TEST_F (EditorTest, ValuePopupIsDrawnOverTheChildrenInItsBoxOnly)
{
    setParameter ("freq", 100.0f);
    // setParameter showed a pop-up, so it is hidden to leave the first snapshot without one.
    editor->hideValuePopup();
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());

    editor->showToneValue (*editor->freqKnob, ValuePopupText::sweepFrequency);
    ASSERT_EQ (editor->valuePopupText, "4000hz");
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());

    // The pop-up box is 52 × 17, starting 1 px left of and above popupX and popupY; every changed
    // pixel must fall inside it.
    const juce::Rectangle<int> box (editor->popupX - 1, editor->popupY - 1, 52, 17);
    int changedInside = 0, changedOutside = 0;

    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++(box.contains (x, y) ? changedInside : changedOutside);

    // More than 50 changed pixels inside shows that the text was drawn at all.
    EXPECT_GT (changedInside, 50);
    EXPECT_EQ (changedOutside, 0);
}

//==============================================================================
TEST_F (EditorTest, ExportSelectorStartsTheExportAndReturnsToDefault)
{
    // The engine renders first, so the export has a response to save.
    render();
    editor->timerCallback(); // the construction's own state save, handled as an open editor would
    ASSERT_FALSE (processor->stateSyncPending.load());
    auto& combo = editor->exportSelector->comboBox;
    // 14 is DEFAULT, the selector's resting item.
    ASSERT_EQ (combo.getSelectedId(), 14);

    // Picking item 4 opens one save dialog, answered with no file.
    combo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (dialogs.saves, 1);
    // The selector is back on DEFAULT at once, before any asynchronous update.
    EXPECT_EQ (combo.getSelectedId(), 14);
    deliverAsyncUpdates();
    // The parameter counts items from 0, so item 14 is stored as 13 once the async update arrives;
    // that write opens no second dialog.
    EXPECT_EQ (parameter ("export"), 13.0f);
    EXPECT_EQ (dialogs.saves, 1);
}

TEST_F (EditorTest, EditorOpenedOnADeviceTargetShowsDefaultWithoutExportingOrWriting)
{
    render();
    // 6 is item 7, a device target, stored before the editor opens.
    setParameter ("export", 6.0f);
    openEditor();
    deliverAsyncUpdates();
    editor->timerCallback();

    EXPECT_EQ (editor->exportSelector->comboBox.getSelectedId(), 14);
    // The editor shows DEFAULT but leaves the stored choice at 6 and opens no dialog.
    EXPECT_EQ (parameter ("export"), 6.0f);
    EXPECT_EQ (dialogs.saves, 0);
}

//==============================================================================
TEST_F (EditorTest, SlotMetersShowEachSlotAndNothingForABypassedSlotOrWithoutInput)
{
    render();
    // waitForIdle lets the engine finish its loads before the meters are read.
    ASSERT_TRUE (processor->dspEngine->waitForIdle());
    // With an input peak of 0.5 both slots show a level.
    processor->inputPeak = 0.5f;
    editor->timerCallback();
    EXPECT_GT (litSegments (*editor->slotEditor1->slotMeter), 0);
    EXPECT_GT (litSegments (*editor->slotEditor2->slotMeter), 0);
    EXPECT_GT (processor->slot1LevelDb.load(), -100.0f);

    setParameter ("bypass1", 1.0f);
    ASSERT_TRUE (processor->dspEngine->waitForIdle());
    editor->timerCallback();
    EXPECT_EQ (litSegments (*editor->slotEditor1->slotMeter), 0);
    // A bypassed slot reports exactly -100 dB and lights nothing, while slot 2 keeps its level.
    EXPECT_EQ (processor->slot1LevelDb.load(), -100.0f);
    EXPECT_GT (litSegments (*editor->slotEditor2->slotMeter), 0);

    // 0.0009 is about -60.9 dB; at that input slot 2's meter lights nothing.
    processor->inputPeak = 0.0009f;
    editor->timerCallback();
    EXPECT_EQ (litSegments (*editor->slotEditor2->slotMeter), 0);
}

TEST_F (EditorTest, ArrowPadStepsItsMicrophoneEverySecondTick)
{
    setParameter ("micAimX1", 0.0f);
    setParameter ("micAimX2", 0.0f);
    auto& pad1 = *editor->slotEditor1->arrowJoystick->joystick;
    auto& pad2 = *editor->slotEditor2->arrowJoystick->joystick;
    pad1.joystickDirection = 3; // right
    pad2.joystickDirection = 0; // none
    // With the counter at 0 the first tick moves, so six ticks give 1, 1, 2, 2, 3, 3.
    editor->tickCounter = 0;

    const int expected[] = { 1, 1, 2, 2, 3, 3 };

    for (auto value : expected)
    {
        editor->timerCallback();
        EXPECT_EQ ((int) editor->slotEditor1->aimJoystick->aimXSlider->getValue(), value);
        // Slot 2's pad points nowhere and never moves its aim.
        EXPECT_EQ ((int) editor->slotEditor2->aimJoystick->aimXSlider->getValue(), 0);
    }

    // Let go: nothing moves any more, and the aim display shows where the microphone stopped.
    pad1.joystickDirection = 0;
    // Two more ticks cover both phases of the step, so a held move would have shown.
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ ((int) editor->slotEditor1->aimJoystick->aimXSlider->getValue(), 3);
    // displayedMicAimX follows the slider, so the display agrees with where the aim stopped.
    EXPECT_EQ (editor->slotEditor1->aimJoystick->displayedMicAimX, 3);

    pad2.joystickDirection = 2; // left
    editor->tickCounter = 0;
    editor->timerCallback();
    // Left steps down from 0 to -1 on the first tick after the reset.
    EXPECT_EQ ((int) editor->slotEditor2->aimJoystick->aimXSlider->getValue(), -1);
}

TEST_F (EditorTest, TouchAreaRequestIsTakenAtTheNextTick)
{
    auto& touch = *editor->slotEditor2->microTouch;
    // The request is read at the next tick: the slider moves at once and the request flag is
    // cleared.
    touch.pendingMicAimX = 4;
    touch.micAimXRequested = true;
    editor->timerCallback();

    EXPECT_FALSE (touch.micAimXRequested);
    EXPECT_EQ ((int) editor->slotEditor2->aimJoystick->aimXSlider->getValue(), 4);
    deliverAsyncUpdates();
    // The parameter follows the slider only after the asynchronous update.
    EXPECT_EQ (parameter ("micAimX2"), 4.0f);

    // Out of range: the request is dropped and nothing moves.
    touch.pendingMicAimX = -7;
    // An out-of-range request is cleared without moving the slider.
    touch.micAimXRequested = true;
    editor->timerCallback();
    EXPECT_FALSE (touch.micAimXRequested);
    EXPECT_EQ ((int) editor->slotEditor2->aimJoystick->aimXSlider->getValue(), 4);
}

TEST_F (EditorTest, RestoreSelectsTheStoredCabinetsInstalledOrNot)
{
    // Render and tick first, so the construction's own state sync has been handled.
    render();
    editor->timerCallback();

    // Another instance's state: slot 1 on the other installed cabinet, slot 2 on one that is not.
    juce::MemoryBlock state;
    {
        PluginAudioProcessor other;
        auto* cabinets1 = other.valueTreeState.getParameter ("cabinets1");
        auto* cabinets2 = other.valueTreeState.getParameter ("cabinets2");
        // Plain values 23 and 5; the selectors show ids one higher, so cabinet 23 shows as 24.
        cabinets1->setValueNotifyingHost (cabinets1->convertTo0to1 (23.0f));
        cabinets2->setValueNotifyingHost (cabinets2->convertTo0to1 (5.0f));
        other.getStateInformation (state);
    }

    processor->setStateInformation (state.getData(), (int) state.getSize());
    deliverAsyncUpdates();
    editor->timerCallback();

    // After the async delivery and one tick the restore has been handled and the sync flag
    // cleared.
    EXPECT_FALSE (processor->stateSyncPending.load());
    EXPECT_EQ (editor->slotEditor1->cabinetSelector->comboBox.getSelectedId(), 24);
    EXPECT_EQ (editor->slotEditor2->cabinetSelector->comboBox.getSelectedId(), 24) << "not installed: the slot's own default";
}

TEST_F (EditorTest, StateSaveWithNothingChangedLoadsNothing)
{
    render();
    editor->timerCallback();
    ASSERT_TRUE (processor->dspEngine->waitForIdle());

    // Hand whatever is pending to the convolution, so that a new render would show.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    // Even a silent block hands the pending response to the convolution.
    processor->processBlock (block, midi);
    ASSERT_FALSE (processor->dspEngine->isImpulseResponsePending());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // A save with nothing changed must start no load: after the tick and the idle wait no new
    // response is pending.
    editor->timerCallback();
    ASSERT_TRUE (processor->dspEngine->waitForIdle());
    EXPECT_FALSE (processor->stateSyncPending.load());
    EXPECT_FALSE (processor->dspEngine->isImpulseResponsePending());
}
