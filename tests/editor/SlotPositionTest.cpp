/*
 * Tests for one editor slot panel, driven through the rig: the easy-mode slider and its table, the
 * swap switch, the joystick step table and its release, and the linked low and high cut knobs.
 * Each test opens a panel, sets parameters with set, delivers queued messages with pump, and then
 * reads parameters with get. loadedMarker reports the last entry a slot loaded, and
 * forgetLoadedEntry clears it, so a check sees only the load that the step under test caused.
 */
#include "SlotEditorRig.h"
#include "editor/SlotTables.h"

using SlotEditorRig::marker;
using SlotEditorRig::pump;
using SlotEditorRig::Rig;

// Easy values 0 to 10 walk micAimX down from 5 to 1, and micDegree steps within each distance. For
// example, easy 3 gives X 3 and degree 2, and the load must be marker (18, "57", positionId (0, 3,
// 2)).
TEST (SlotPosition, EasyModeTableThroughTheSlider)
{
    struct Row { int easy; int micAimX; int micDegree; };

    const Row rows[] = { { 0, 5, 0 }, { 1, 4, 1 }, { 2, 4, 0 }, { 3, 3, 2 }, { 4, 3, 1 }, { 5, 3, 0 },
                         { 6, 2, 1 }, { 7, 2, 0 }, { 8, 1, 2 }, { 9, 1, 1 }, { 10, 1, 0 } };

    Rig rig;
    auto& panel = rig.open (1);
    rig.set ("micAimZ1", -2.0f);
    // The swap switch is on, so the easy-mode panel stays visible through the loop, as the last
    // check requires.
    rig.set ("swap1", 1.0f);
    pump();

    for (const auto& row : rows)
    {
        // Start away from every easy-mode place, so that each row changes something.
        rig.set ("micAimZ1", -2.0f);
        rig.set ("micAimX1", -6.0f);
        pump();
        // Cleared after the reset and before the slider moves, so the marker checked below comes
        // from the slider's load alone.
        rig.forgetLoadedEntry (1);

        // As a person moves it: the slider itself, not its parameter.
        panel.easymodePanel->easyModeSlider->slider->setValue (row.easy, juce::sendNotificationSync);
        pump();

        // Every row expects the height part to be 0, because the easy mode always sets micAimZ to
        // 0.
        const auto position = positionId (0, row.micAimX, row.micDegree);
        EXPECT_EQ (rig.get ("micAimZ1"), 0.0f) << row.easy;
        EXPECT_EQ (rig.get ("micAimX1"), (float) row.micAimX) << row.easy;
        EXPECT_EQ (rig.get ("micDegree1"), (float) row.micDegree) << row.easy;
        EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", position)) << row.easy;
    }

    EXPECT_TRUE (panel.easymodePanel->isVisible());
}

// Values outside 0 to 10 have no table row, so applyEasymode only sets the distance micAimZ to 0
// and leaves X and degree as they were.
TEST (SlotPosition, EasyModeValuesOutsideTheTableSetOnlyTheDistance)
{
    EXPECT_FALSE (SlotTables::easyModePosition (-1).has_value());
    EXPECT_FALSE (SlotTables::easyModePosition (11).has_value());
    EXPECT_EQ (SlotTables::easyModePosition (5)->micAimX, 3);
    EXPECT_EQ (SlotTables::easyModePosition (10)->micDegree, 0);

    Rig rig;
    auto& panel = rig.open (1);
    // Non-zero starting values, so that a wrong write to any of the three shows up.
    rig.set ("micAimZ1", -1.0f);
    rig.set ("micAimX1", -4.0f);
    rig.set ("micDegree1", 2.0f);

    // The slider's own range stops at 10, so the value is put straight on the slider.
    panel.easymodePanel->easyModeSlider->slider->setRange (-5.0, 20.0, 1.0);

    for (double outside : { 11.0, -1.0 })
    {
        // No notification is sent, so applyEasymode on the next line is the only path that acts on
        // the value.
        panel.easymodePanel->easyModeSlider->slider->setValue (outside, juce::dontSendNotification);
        panel.applyEasymode();
        pump();

        EXPECT_EQ (panel.aimJoystick->aimZSlider->getValue(), 0.0) << outside;
        EXPECT_EQ (panel.aimJoystick->aimXSlider->getValue(), -4.0) << outside;
        EXPECT_EQ (panel.micDegreeSlider->slider->getValue(), 2.0) << outside;
    }
}

// The switch behaves differently by source: a host or preset turning it on leaves the microphone
// where it is, while a click moves it to the easy-mode place and loads that entry.
TEST (SlotPosition, SwapSwitchShowsEasyModeAndReloadsWhileOff)
{
    Rig rig;
    auto& panel = rig.open (1);
    auto& button = *panel.swapToggle->imageButton;

    // Turned on by a host or a preset: panel and overlay, the microphone where it is.
    rig.set ("micAimX1", -2.0f);
    rig.set ("swap1", 1.0f);
    pump();
    EXPECT_TRUE (panel.easymodePanel->isVisible());
    EXPECT_TRUE (panel.easyOverlay->isVisible());
    EXPECT_EQ (rig.get ("micAimX1"), -2.0f);

    // Turned off and on again by a click: the microphone goes to the easy-mode place.
    button.triggerClick();
    pump();
    EXPECT_FALSE (panel.easymodePanel->isVisible());
    button.triggerClick();
    pump();
    EXPECT_TRUE (panel.easymodePanel->isVisible());
    EXPECT_EQ (rig.get ("micAimX1"), 3.0f);
    EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", "Z00_XR03_W00"));

    rig.set ("swap1", 0.0f);
    pump();
    EXPECT_FALSE (panel.easymodePanel->isVisible());
    EXPECT_FALSE (panel.easyOverlay->isVisible());

    // While off, every state change of the button reloads the slot: hover, press, release.
    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
    {
        // The entry is forgotten before each state and no pump follows, so each setState must
        // reload the slot synchronously on its own.
        rig.forgetLoadedEntry (1);
        button.setState (state);
        EXPECT_EQ (rig.loadedMarker (1), marker (18, "57", "Z00_XR03_W00")) << (int) state;
    }
}

// The first member moves for directions 2 and 3, and the second for 1 and 4. Each stops at its
// limit (-6, 6, 2, -2), and a value already past the limit, such as -9 or 7, is kept unchanged.
// Direction 5 zeroes the first member and keeps the second. Directions outside 1 to 5 return the
// position unchanged.
TEST (SlotPosition, StepTableAtEveryLimit)
{
    using SlotTables::Position;
    using SlotTables::step;

    struct Case { int direction; Position from; Position to; };

    const Case cases[] = {
        { 1, { 0, -1 }, { 0, 0 } },   { 1, { 0, 2 }, { 0, 2 } },    { 1, { 0, 0 }, { 0, 1 } },
        { 2, { -5, 0 }, { -6, 0 } },  { 2, { -6, 0 }, { -6, 0 } },  { 2, { -9, 0 }, { -9, 0 } },
        { 3, { 5, 0 }, { 6, 0 } },    { 3, { 6, 0 }, { 6, 0 } },    { 3, { 7, 0 }, { 7, 0 } },
        { 4, { 0, -1 }, { 0, -2 } },  { 4, { 0, -2 }, { 0, -2 } },
        { 5, { -4, -1 }, { 0, -1 } }, { 5, { 6, -2 }, { 0, -2 } },
        { 0, { 3, -1 }, { 3, -1 } },  { 6, { 3, -1 }, { 3, -1 } },  { -1, { 3, -1 }, { 3, -1 } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (step (c.direction, c.from) == c.to) << c.direction << " from " << c.from.micAimX << "," << c.from.micAimZ;
}

// The panel steps through its sliders, so their ranges clamp the table. Direction 1 from Z 0 would
// give 1 in the table but stays at 0. Direction 5 from X 4 gives X 0.
TEST (SlotPosition, StepsThroughTheSlidersKeepTheParameterRanges)
{
    Rig rig;
    auto& panel = rig.open (1);

    struct Case { int micAimX; int micAimZ; int direction; float expectedX; float expectedZ; };

    const Case cases[] = {
        { 0, 0, 1, 0.0f, 0.0f },      // up at distance 0: the slider's range stops it
        { 0, -2, 4, 0.0f, -2.0f },
        { -6, -1, 2, -6.0f, -1.0f },
        { 6, -1, 3, 6.0f, -1.0f },
        { 4, -2, 5, 0.0f, -2.0f },
        { 2, -1, 1, 2.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        rig.set ("micAimX1", (float) c.micAimX);
        rig.set ("micAimZ1", (float) c.micAimZ);
        pump();

        panel.stepMicPosition (c.direction);
        pump();

        EXPECT_EQ (rig.get ("micAimX1"), c.expectedX) << c.direction << " from " << c.micAimX;
        EXPECT_EQ (rig.get ("micAimZ1"), c.expectedZ) << c.direction << " from " << c.micAimZ;
    }
}

// Release must reset both the direction and the drawn offset, whatever the drag left in them.
TEST (SlotPosition, ReleaseJoystickPutsTheKnobAtRest)
{
    Rig rig;
    auto& panel = rig.open (2);
    auto& knob = *panel.arrowJoystick->joystick;
    knob.joystickDirection = JoystickComponent::down;
    knob.knobOffset = { 0.0f, 7.0f };

    panel.releaseJoystick();

    EXPECT_EQ (knob.joystickDirection, 0);
    EXPECT_EQ (knob.knobOffset, juce::Point<float>());
}

//==============================================================================
TEST (SlotPosition, LinkedCutsMoveTheOtherKnobTheOtherWay)
{
    // Each case drags one knob through the given values and checks both cut parameters after the
    // drag ends.
    struct Case { const char* what; bool linked; float low; float high; bool dragLow; std::vector<double> values;
                  float expectedLow; float expectedHigh; };

    // Linked knobs move by the same amount in opposite directions. Low 20 to 30 (+10) takes high
    // from 80 to 70. High 90 to 100 (+10) would take low from 5 to -5, which is clamped at 0.
    const Case cases[] = {
        { "low up narrows", true, 20, 80, true, { 25, 30 }, 30, 70 },
        { "high up pushes low to its end", true, 5, 90, false, { 95, 100 }, 0, 100 },
        { "low down widens", true, 40, 60, true, { 30 }, 30, 70 },
        { "unlinked low alone", false, 20, 80, true, { 30 }, 30, 80 },
        { "unlinked high alone", false, 20, 80, false, { 60 }, 20, 60 },
    };

    // Slow: each knob's echo arrives before the next drag event; fast: all echoes come after.
    for (bool fast : { false, true })
    {
        for (const auto& c : cases)
        {
            Rig rig;
            auto& panel = rig.open (1);
            rig.set ("linkcut1", c.linked ? 1.0f : 0.0f);
            rig.set ("lowcut1", c.low);
            rig.set ("highcut1", c.high);
            pump();

            auto& moved = c.dragLow ? *panel.lowcutKnob : *panel.highcutKnob;
            // The drag start marks the knob as dragged; the popup check and the linked move below
            // depend on it.
            moved.slider->onDragStart();

            for (auto v : c.values)
            {
                moved.slider->setValue (v, juce::sendNotificationSync);

                // A single message is delivered per event, so each echo of the other knob arrives
                // before the next value.
                if (! fast)
                    pump (1);
            }

            EXPECT_TRUE (panel.valuePopupVisible) << c.what;
            moved.slider->onDragEnd();
            pump();

            EXPECT_EQ (rig.get ("lowcut1"), c.expectedLow) << c.what << (fast ? " fast" : "");
            EXPECT_EQ (rig.get ("highcut1"), c.expectedHigh) << c.what << (fast ? " fast" : "");
        }
    }
}

// A host writes the dragged cut during the drag. The linked cut does not follow it, and the
// person's next move counts from the host's value. Low: host 35, person 40, a delta of 5, so high
// goes from 80 to 75. High: host 60, person 65, so low goes from 20 to 15.
TEST (SlotPosition, AHostMovingTheDraggedCutMovesNotTheLinkedOne)
{
    struct Case { const char* dragged; const char* other; float hostValue; double personsValue; float expectedOther; };

    // Linked at 20 and 80: the host's move stays alone, the person's next move counts from it.
    const Case cases[] = { { "lowcut1", "highcut1", 35.0f, 40.0, 75.0f },
                           { "highcut1", "lowcut1", 60.0f, 65.0, 15.0f } };

    for (const auto& c : cases)
    {
        Rig rig;
        auto& panel = rig.open (1);
        rig.set ("linkcut1", 1.0f);
        rig.set ("lowcut1", 20.0f);
        rig.set ("highcut1", 80.0f);
        pump();

        auto& dragged = juce::String (c.dragged) == "lowcut1" ? *panel.lowcutKnob : *panel.highcutKnob;
        dragged.slider->onDragStart();
        rig.set (c.dragged, c.hostValue);
        pump();
        EXPECT_EQ (rig.get (c.other), juce::String (c.other) == "lowcut1" ? 20.0f : 80.0f) << c.dragged;

        dragged.slider->setValue (c.personsValue, juce::sendNotificationSync);
        dragged.slider->onDragEnd();
        pump();
        EXPECT_EQ (rig.get (c.dragged), (float) c.personsValue) << c.dragged;
        EXPECT_EQ (rig.get (c.other), c.expectedOther) << c.dragged;
    }
}

// The low cut goes from 10 up to 50 and back to 30, a net +20, so high must end at 90 - 20 = 70
// however many echoes are queued.
TEST (SlotPosition, LinkedCutsDoNotDriftUnderManyFastDragEvents)
{
    Rig rig;
    auto& panel = rig.open (2);
    rig.set ("linkcut2", 1.0f);
    rig.set ("lowcut2", 10.0f);
    rig.set ("highcut2", 90.0f);
    pump();

    // Forty drag events, each one step, with no message delivered in between: every echo of the
    // high cut arrives after all of them.
    panel.lowcutKnob->slider->onDragStart();

    for (int v = 11; v <= 50; ++v)
        panel.lowcutKnob->slider->setValue ((double) v, juce::sendNotificationSync);

    for (int v = 49; v >= 30; --v)
        panel.lowcutKnob->slider->setValue ((double) v, juce::sendNotificationSync);

    panel.lowcutKnob->slider->onDragEnd();
    pump();

    EXPECT_EQ (rig.get ("lowcut2"), 30.0f);
    EXPECT_EQ (rig.get ("highcut2"), 70.0f);
    // The panel's remembered values must match the parameters, or the next drag would count from a
    // stale value.
    EXPECT_EQ (panel.lastLowcutValue, 30);
    EXPECT_EQ (panel.lastHighcutValue, 70);

    // The high cut's echoes moved nothing back.
    pump();
    EXPECT_EQ (rig.get ("lowcut2"), 30.0f);
}
