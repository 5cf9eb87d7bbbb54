/*
 * Tests that the widgets' parameter attachments let a control's callback tell a change coming from
 * its parameter apart from any other change. Controls builds a knob, a linear slider and a toggle
 * on one WidgetTestProcessor tree. listen() installs callbacks that record into the shared heard
 * list whether each widget reported following its parameter, and takeSorted() drains that list in
 * sorted order, so callback order cannot change the expected text. Changes are driven from the
 * parameter side on the message thread and on another thread, from the control side, and during
 * construction on a locked host thread. A last test checks SliderGestureAttachment's range, texts,
 * default and gesture bracketing on a plain juce::Slider.
 */
#include "common/LockedHostThread.h"
#include "editor/widgets/KnobSlider.h"
#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "editor/widgets/ToggleButton.h"
#include "editor/widgets/WidgetTestRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** A knob, a straight slider and a switch, each telling in its callback whether it follows
        its parameter or was moved otherwise. */
    struct Controls
    {
        // Each widget binds to its own parameter id in the processor's tree; for the knob and the
        // slider the trailing number is the type code that picks the look.
        explicit Controls (WidgetTestProcessor& processor)
            : knob (processor.tree, "bass", 1),
              slider (processor.tree, "mix", 2),
              toggle (processor.tree, "wowfx", 2)
        {
        }

        // Kept apart from the constructor, so nothing a widget does while being built reaches
        // heard; the second test calls it only after construction.
        void listen()
        {
            // isFollowingParameter() is asked inside the callback, so it reports the state during
            // that particular change.
            knob.slider->onValueChange = [this] { heard.add (knob.isFollowingParameter() ? "bass follows" : "bass moved"); };
            slider.slider->onValueChange = [this] { heard.add (slider.isFollowingParameter() ? "mix follows" : "mix moved"); };
            toggle.imageButton->onClick = [this] { heard.add (toggle.isFollowingParameter() ? "wowfx follows" : "wowfx moved"); };
        }

        // Copies and empties heard, then sorts case-sensitively (sort(false)), so the three
        // entries compare equal whatever order the callbacks ran in; an empty list gives an empty
        // string.
        juce::String takeSorted()
        {
            auto taken = heard;
            heard.clear();
            taken.sort (false);
            return taken.joinIntoString (", ");
        }

        KnobSlider knob;
        LinearSlider slider;
        ::ToggleButton toggle;
        // Filled by the callbacks and polled by pumpMessagesUntil's predicate; takeSorted()
        // empties it.
        juce::StringArray heard;
    };

    // Expected takeSorted() text when all three callbacks saw a parameter-driven change, already
    // in sorted order.
    const juce::String allFollow = "bass follows, mix follows, wowfx follows";
}

TEST (GestureAttachments, CallbacksTellTheParametersChangesFromEveryOtherChange)
{
    WidgetTestProcessor processor;
    Controls controls (processor);
    controls.listen();

    // From the parameter side, on the message thread and from another thread.
    processor.set ("bass", 70.0f);
    processor.set ("mix", 20.0f);
    processor.set ("wowfx", 1.0f);
    // No messages are pumped yet, so changes set on the message thread must reach the callbacks
    // before set() returns.
    EXPECT_EQ (controls.takeSorted(), allFollow);

    // Changes from a thread other than the message thread reach the widgets only through the
    // message loop, so after join() the callbacks need not have run.
    std::thread host ([&processor]
    {
        processor.set ("bass", 30.0f);
        processor.set ("mix", 80.0f);
        processor.set ("wowfx", 0.0f);
    });

    host.join();
    // Pumps until all three updates have arrived; the widget values are checked only after that.
    EXPECT_TRUE (pumpMessagesUntil ([&controls] { return controls.heard.size() == 3; }));
    EXPECT_EQ (controls.takeSorted(), allFollow);
    EXPECT_EQ (controls.knob.slider->getValue(), 30.0);
    EXPECT_EQ (controls.slider.slider->getValue(), 80.0);
    EXPECT_FALSE (controls.toggle.imageButton->getToggleState());

    // Moved otherwise (a person, or the owner on a person's behalf): told apart, and written.
    controls.knob.slider->setValue (40.0, juce::sendNotificationSync);
    // sendNotificationSync fires onValueChange before returning; the toggle's notification is also
    // expected to be heard without pumping.
    controls.slider.slider->setValue (55.0, juce::sendNotificationSync);
    controls.toggle.imageButton->setToggleState (true, juce::sendNotification);
    EXPECT_EQ (controls.takeSorted(), "bass moved, mix moved, wowfx moved");
    // Control-side changes are written through to the parameters, the toggle's true as 1.
    EXPECT_EQ (processor.value ("bass"), 40.0f);
    EXPECT_EQ (processor.value ("mix"), 55.0f);
    EXPECT_EQ (processor.value ("wowfx"), 1.0f);

    // The echo of a control's own write changes nothing and is heard by no one.
    pumpMessagesFor (4);
    // After pumping, the written values coming back from the parameters must reach no callback, so
    // heard stays empty.
    EXPECT_EQ (controls.takeSorted(), "");
}

TEST (GestureAttachments, BuiltOffTheMessageThreadTheControlsShowTheirValuesAtOnceAndHearNothingLater)
{
    WidgetTestProcessor processor;
    processor.set ("bass", 70.0f);
    processor.set ("mix", 20.0f);
    processor.set ("wowfx", 1.0f);

    std::unique_ptr<Controls> controls;
    // Built on a thread holding the host lock rather than the message thread, yet the widgets must
    // show their starting values at once, as checked next.
    runOnLockedHostThread ([&] { controls = std::make_unique<Controls> (processor); });
    EXPECT_EQ (controls->knob.slider->getValue(), 70.0);
    EXPECT_EQ (controls->slider.slider->getValue(), 20.0);
    EXPECT_TRUE (controls->toggle.imageButton->getToggleState());

    controls->listen();
    // Pumping after listen() shows no update was left queued by construction to reach the
    // callbacks later.
    pumpMessagesFor (20);
    EXPECT_EQ (controls->takeSorted(), "");
    // The parameters keep their values, so construction wrote nothing back.
    EXPECT_EQ (processor.value ("bass"), 70.0f);
    EXPECT_EQ (processor.value ("mix"), 20.0f);
    EXPECT_EQ (processor.value ("wowfx"), 1.0f);
}

TEST (GestureAttachments, ASliderTakesItsParametersRangeTextsDefaultAndOneGesturePerDrag)
{
    WidgetTestProcessor processor;
    // The checks below expect micAimX1 to run from -6 to 6 in steps of 1.
    auto& parameter = *processor.tree.getParameter ("micAimX1");

    // Counts the parameter's begin and end gesture notifications; value changes are ignored.
    struct GestureCount : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } gestures;

    // Added before the attachment exists and removed after its scope ends, so the attachment's
    // whole life is counted.
    parameter.addListener (&gestures);
    {
        juce::Slider slider;
        SliderGestureAttachment attachment (parameter, slider);
        // Bounds give getPositionOfValue a 130-pixel track to map values onto.
        slider.setBounds (0, 0, 130, 20);

        EXPECT_EQ (slider.getMinimum(), -6.0);
        EXPECT_EQ (slider.getMaximum(), 6.0);
        EXPECT_EQ (slider.getInterval(), 1.0);
        EXPECT_EQ (slider.getDoubleClickReturnValue(), (double) parameter.convertFrom0to1 (parameter.getDefaultValue()));
        EXPECT_EQ (slider.getTextFromValue (-4.0), parameter.getText (parameter.convertTo0to1 (-4.0f), 0));
        EXPECT_EQ (slider.getValueFromText (parameter.getText (parameter.convertTo0to1 (5.0f), 0)), 5.0);

        // A drag across the track is one gesture, however many values it writes.
        const auto at = [&slider] (double value) { return juce::Point<int> ((int) slider.getPositionOfValue (value), 10); };
        // Down at 0, drags to 3 and -5, up at -5: the value ends at -5 and exactly one begin/end
        // pair is counted.
        slider.mouseDown (mouseEventOn (slider, at (0.0)));
        slider.mouseDrag (mouseEventOn (slider, at (3.0)));
        slider.mouseDrag (mouseEventOn (slider, at (-5.0)));
        slider.mouseUp (mouseEventOn (slider, at (-5.0)));
        EXPECT_EQ (processor.value ("micAimX1"), -5.0f);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);

        // A double-click resets to the default as a gesture of its own, bringing both counts to 2.
        slider.mouseDoubleClick (mouseEventOn (slider, at (-5.0)));
        EXPECT_EQ (processor.value ("micAimX1"), parameter.convertFrom0to1 (parameter.getDefaultValue()));
        EXPECT_EQ (gestures.begun, 2);
        EXPECT_EQ (gestures.ended, 2);
    }
    parameter.removeListener (&gestures);
}
