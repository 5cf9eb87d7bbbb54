#include "common/PendingMessages.h"
#include "common/TestFolders.h"
#include "editor/PluginEditor.h"
#include "editor/widgets/WidgetTestRig.h"
#include "editor/widgets/WindowStandIn.h"
#include "menubar/DialogLayer.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** Answers any dialog at once; none is expected here. */
    struct SilentDialogs : public kestrine::DialogLayer
    {
        void showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showYesNoBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, std::function<void (int)> callback) override { callback (0); }
        void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&) override {}
        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { callback ({}); return {}; }
        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> callback) override { callback ({}); return {}; }
    };

    /** One way a person moves slot 1's microphone sideways, and the lateral position it leads to
        from 3. */
    struct Gesture
    {
        const char* what;
        std::function<void (SlotEditor&)> perform;
        int expectedMicAimX;
    };

    const Gesture gestures[] = {
        { "click on the aim control", [] (SlotEditor& slot)
          {
              auto& aim = *slot.aimJoystick;
              aim.mouseUp (mouseEventOn (aim, { AimJoystick::centreClickX, 50 }));
          }, 0 },
        { "drag across the aim control", [] (SlotEditor& slot)
          {
              auto& aim = *slot.aimJoystick;
              aim.mouseDrag (mouseEventOn (aim, { 2, 50 }));
              aim.mouseDrag (mouseEventOn (aim, { AimJoystick::centreClickX, 50 }));
          }, 0 },
        { "double click on the aim control", [] (SlotEditor& slot)
          {
              auto& aim = *slot.aimJoystick;
              aim.mouseDoubleClick (mouseEventOn (aim, { 90, 50 }, 2));
          }, 0 },
        { "arrow pad pulled left", [] (SlotEditor& slot)
          {
              slot.arrowJoystick->joystick->joystickDirection = JoystickComponent::left;
          }, 1 },
        { "drag on the cabinet picture", [] (SlotEditor& slot)
          {
              slot.microTouch->pendingMicAimX = 0;
              slot.microTouch->micAimXRequested = true;
          }, 0 },
    };
}

// The window repaints only what the editor marks dirty: after each gesture and the ticks that
// follow, what the window shows must be what a fresh paint of the editor shows, the aim marker at
// the microphone's new place included.
TEST (AimMarker, FollowsEveryGestureOnTheScreen)
{
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.what);
        TestFolders folders;
        SilentDialogs dialogs;
        kestrine::DialogLayer::ScopedOverride dialogOverride { dialogs };

        PluginAudioProcessor processor;
        auto* micAimX = processor.valueTreeState.getParameter ("micAimX1");
        micAimX->setValueNotifyingHost (micAimX->convertTo0to1 (3.0f));

        PluginAudioProcessorEditor editor (processor, processor.valueTreeState);
        editor.stopTimer();

        // The first tick takes what the processor left for the editor; then the window shows.
        editor.timerCallback();
        deliverPendingMessages();
        WindowStandIn window (editor);
        window.paintAll();

        auto& slot = *editor.slotEditor1;
        ASSERT_EQ ((int) slot.aimJoystick->aimXSlider->getValue(), 3);

        gesture.perform (slot);

        // A pulled arrow pad steps at every second tick: twice in these four.
        const auto tick = [&]
        {
            editor.timerCallback();
            deliverPendingMessages();
        };

        for (int i = 0; i < 4; ++i)
            tick();

        slot.arrowJoystick->joystick->joystickDirection = JoystickComponent::none;
        tick();
        tick();
        window.paintDirtyAreas();

        EXPECT_EQ ((int) slot.aimJoystick->aimXSlider->getValue(), gesture.expectedMicAimX);
        EXPECT_EQ (slot.aimJoystick->displayedMicAimX, gesture.expectedMicAimX);

        const auto marker = AimJoystick::markerArea (gesture.expectedMicAimX) + slot.aimJoystick->getScreenPosition()
                                                                                - editor.getScreenPosition();
        EXPECT_TRUE (window.staleArea().isEmpty()) << "stale pixels at " << window.staleArea().toString()
                                                   << ", marker expected at " << marker.toString();
    }
}
