/*
 * Tests four mic-aim controls by calling their mouse handlers directly with synthesized events.
 * AimJoystick turns mouse x into a lateral position from -6 to 6, shows it at once, and passes it
 * through hidden, unparented sliders to the aim parameters. JoystickComponent turns a drag point
 * into a direction and a knob offset, and ArrowJoystick places four arrows around that knob.
 * MicroTouch reads its slot's distance and records a pending position without writing any
 * parameter. Static mappings are checked through case tables, and live widgets are checked against
 * a WidgetTestProcessor's parameter tree.
 */
#include "editor/widgets/AimJoystick.h"
#include "editor/widgets/ArrowJoystick.h"
#include "editor/widgets/MicroTouch.h"
#include "editor/widgets/WidgetTestRig.h"
#include "editor/widgets/WindowStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <type_traits>
#include <vector>

// Our arrow and JUCE's share a name; ours lives at global scope and never replaces JUCE's.
static_assert (! std::is_same_v<::ArrowButton, juce::ArrowButton>);
// ::ArrowButton is not a juce::Button itself, so the arrow tests below reach its button behaviour
// through its shapeButton member.
static_assert (! std::is_base_of_v<juce::Button, ::ArrowButton>);

namespace
{
    // The aim control at the slot panel's size: 97 x 99 pixels, 13 columns of 7.
    constexpr int aimWidth = 97, aimHeight = 99;

    // After a gesture, displayedMicAimX changes at once, but the slider and parameter must be read
    // only after this has run.
    void flushAsyncUpdates()
    {
        // Mouse positions reach the hidden slider with an asynchronous notification; the queue is
        // drained, no time is waited for.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Pairs a mouse x with the lateral position expected at the panel's width.
    struct AimCase { int x; int position; };

    // The columns are 7 pixels wide, starting at x 0: x 49 gives 49 / 7 = 7, and 7 - 6 = 1. The
    // last full column is 84..90, and 91..96 also give 6. Any x outside the panel, such as -5 or
    // 500, gives the nearest end.
    const AimCase aimCases[] = {
        { -5, -6 }, { 0, -6 }, { 6, -6 }, { 7, -5 }, { 13, -5 }, { 14, -4 }, { 42, 0 }, { 43, 0 },
        { 48, 0 }, { 49, 1 }, { 76, 4 }, { 77, 5 }, { 83, 5 }, { 84, 6 }, { 96, 6 }, { 500, 6 },
    };
}

TEST (AimJoystick, MouseColumnsGiveLateralPositions)
{
    for (const auto& c : aimCases)
        EXPECT_EQ (AimJoystick::positionForMouseX (c.x, aimWidth), c.position) << "x " << c.x;

    // The double click's x is the centre column at the panel's size.
    EXPECT_EQ (AimJoystick::positionForMouseX (AimJoystick::centreClickX, aimWidth), 0);
}

TEST (AimJoystick, MarkerPositionsForEveryLateralPosition)
{
    // The left edge moves 6 pixels per step from position -5 at 5 up to position 6 at 71, while
    // position -6 sits at 0. Every marker is 28 x 28 at y 35.
    const int expectedX[] = { 0, 5, 11, 17, 23, 29, 35, 41, 47, 53, 59, 65, 71 };

    // position + 6 maps -6..6 onto the array's indices 0..12.
    for (int position = -6; position <= 6; ++position)
        EXPECT_EQ (AimJoystick::markerArea (position), juce::Rectangle<int> (expectedX[position + 6], 35, 28, 28)) << position;
}

// Each kind of gesture must land on the same three places: the shown position at once, then the
// hidden slider and the parameter.
TEST (AimJoystick, ClicksAndDragsSetTheHiddenSliderWhichWritesTheParameter)
{
    WidgetTestProcessor processor;
    AimJoystick aim (processor.tree, "micAimX1", "micAimZ1");
    aim.setBounds (0, 0, aimWidth, aimHeight);

    // The sliders carry the parameter IDs as their names and have no parent, so they are never
    // drawn and take no mouse input themselves.
    EXPECT_EQ (aim.aimXSlider->getName(), "micAimX1");
    EXPECT_EQ (aim.aimZSlider->getName(), "micAimZ1");
    EXPECT_EQ (aim.aimXSlider->getParentComponent(), nullptr);
    EXPECT_EQ (aim.aimZSlider->getParentComponent(), nullptr);

    int valueChanges = 0;
    // Counts slider notifications, to show that each gesture writes one value.
    aim.aimXSlider->onValueChange = [&] { ++valueChanges; };

    struct Gesture { const char* what; int x; int expected; };
    // The drag at x 30 gives 30 / 7 = 4, which is position -2. The double click at x 90 still
    // gives 0, because a double click centres the aim whatever its x.
    const Gesture gestures[] = { { "click at the far left", 0, -6 }, { "click at the far right", aimWidth - 1, 6 },
                                 { "drag", 30, -2 }, { "double click", 90, 0 } };

    for (const auto& gesture : gestures)
    {
        // y is held at 50; only x chooses the position.
        const auto event = mouseEventOn (aim, { gesture.x, 50 });

        if (juce::String (gesture.what) == "drag")
            aim.mouseDrag (event);
        else if (juce::String (gesture.what) == "double click")
            aim.mouseDoubleClick (event);
        else
            aim.mouseUp (event);

        EXPECT_EQ (aim.displayedMicAimX, gesture.expected) << gesture.what;
        flushAsyncUpdates();
        EXPECT_EQ ((int) aim.aimXSlider->getValue(), gesture.expected) << gesture.what;
        EXPECT_EQ ((int) processor.value ("micAimX1"), gesture.expected) << gesture.what;
    }

    // The expected values -6, 6, -2 and 0 each differ from the one before, so four notifications
    // means each gesture changed the slider exactly once.
    EXPECT_EQ (valueChanges, 4);
}

TEST (AimJoystick, StartsAtTheParametersAndFollowsThem)
{
    WidgetTestProcessor processor;
    processor.set ("micAimX2", -4.0f);
    processor.set ("micAimZ2", -2.0f);

    AimJoystick aim (processor.tree, "micAimX2", "micAimZ2");
    // The sliders take the parameters' values when the aim is built, and displayedMicAimX starts
    // from the X one.
    EXPECT_EQ (aim.aimXSlider->getValue(), -4.0);
    EXPECT_EQ (aim.aimZSlider->getValue(), -2.0);
    EXPECT_EQ (aim.displayedMicAimX, -4);

    processor.set ("micAimZ2", -1.0f);
    // No message-loop flush runs here, so a host-side change reaches the slider without waiting.
    EXPECT_EQ (aim.aimZSlider->getValue(), -1.0);
}

TEST (AimJoystick, PaintsOnlyTheMarkerAtTheShownPosition)
{
    WidgetTestProcessor processor;
    AimJoystick aim (processor.tree, "micAimX1", "micAimZ1");
    aim.setBounds (0, 0, aimWidth, aimHeight);

    for (auto position : { -6, 0, 6 })
    {
        // The shown position is set directly, so painting is tested apart from any mouse handling.
        aim.displayedMicAimX = position;
        const auto drawn = opaqueBounds (paintComponent (aim));
        EXPECT_FALSE (drawn.isEmpty());
        // Whatever is drawn must lie inside the marker's area, so no other marker can leave
        // pixels.
        EXPECT_TRUE (AimJoystick::markerArea (position).contains (drawn)) << position << " " << drawn.toString();
    }
}

TEST (AimJoystick, TheMarkerOnTheScreenFollowsTheMouseAndTheTimer)
{
    WidgetTestProcessor processor;
    processor.set ("micAimX1", 3.0f);
    AimJoystick aim (processor.tree, "micAimX1", "micAimZ1");
    aim.setBounds (0, 0, aimWidth, aimHeight);

    WindowStandIn window (aim);
    // Nothing is recorded as painted until the window first paints.
    EXPECT_FALSE (aim.getPaintedMicAimX().has_value());
    window.paintAll();
    EXPECT_EQ (aim.getPaintedMicAimX(), 3);

    // Each step moves the marker from where the screen shows it, whoever moved it last.
    struct Step { const char* what; std::function<void()> act; int shown; };
    // Mouse steps and timer steps alternate. The timer is simulated by passing the slider's value
    // to showMicAimX, so both paths must repaint from the position that is on screen.
    const Step steps[] = {
        { "click on the centre column", [&] { aim.mouseUp (mouseEventOn (aim, { AimJoystick::centreClickX, 50 })); }, 0 },
        { "timer showing the slider", [&] { aim.showMicAimX ((int) aim.aimXSlider->getValue()); }, 0 },
        { "host moves the parameter, timer shows it", [&] { processor.set ("micAimX1", -5.0f); aim.showMicAimX ((int) aim.aimXSlider->getValue()); }, -5 },
        { "click at the far right", [&] { aim.mouseUp (mouseEventOn (aim, { aimWidth - 1, 50 })); }, 6 },
        { "timer with nothing changed", [&] { aim.showMicAimX ((int) aim.aimXSlider->getValue()); }, 6 },
    };

    for (const auto& step : steps)
    {
        step.act();
        window.paintDirtyAreas();
        // After painting only the dirty areas, no stale region may remain, so every change marks
        // both the old and the new marker for repainting.
        EXPECT_TRUE (window.staleArea().isEmpty()) << step.what << ": stale " << window.staleArea().toString();
        EXPECT_EQ (aim.getPaintedMicAimX(), step.shown) << step.what;
    }

    // Nothing to correct: no repaint is asked for.
    aim.showMicAimX (6);
    // Showing the position that is already painted marks nothing dirty.
    EXPECT_TRUE (window.dirty.isEmpty());
}

TEST (AimJoystick, MissingParametersLeaveTheSlidersUnbound)
{
    WidgetTestProcessor processor;
    AssertionWatch watch;
    {
        // The tree has no micAimX3 or micAimZ3 parameters.
        AimJoystick aim (processor.tree, "micAimX3", "micAimZ3");
        aim.setBounds (0, 0, aimWidth, aimHeight);
        aim.mouseUp (mouseEventOn (aim, { 90, 10 }));
        // The position is still shown when no parameter is bound: x 90 gives 90 / 7 = 12, which is
        // position 6.
        EXPECT_EQ (aim.displayedMicAimX, 6);
    }
    // The aim is destroyed at the end of the inner block, so assertions from its destruction are
    // also counted.
    EXPECT_FALSE (watch.anyFired()) << watch.text();
}

//==============================================================================
namespace
{
    // The cases bracket each edge band in local coordinates. Up needs y ≤ 10 with x 12..32, and
    // left needs x ≤ 10 with y 12..32. Right (x ≥ 34) and down (y ≥ 34) also hold past the
    // component's edge, as at (60, 12) and (32, 90). Corners and the centre give direction 0 with
    // no offset. With ctrl held, direction 5 with no offset is given at both a corner and a point
    // in the up band.
    struct PullCase { int x, y; bool ctrl; int direction; juce::Point<float> offset; };

    const PullCase pullCases[] = {
        { 22, 0, false, 1, { 0, -6 } },   { 12, 10, false, 1, { 0, -6 } },  { 32, 10, false, 1, { 0, -6 } },
        { 11, 5, false, 0, {} },          { 33, 5, false, 0, {} },          { 22, 11, false, 0, {} },
        { 0, 22, false, 2, { -6, 0 } },   { 10, 12, false, 2, { -6, 0 } },  { 10, 32, false, 2, { -6, 0 } },
        { 34, 22, false, 3, { 6, 0 } },   { 60, 12, false, 3, { 6, 0 } },   { 33, 22, false, 0, {} },
        { 22, 34, false, 4, { 0, 6 } },   { 32, 90, false, 4, { 0, 6 } },   { 22, 33, false, 0, {} },
        { 5, 5, false, 0, {} },           { 40, 40, false, 0, {} },         { 22, 22, false, 0, {} },
        { 5, 5, true, 5, {} },            { 22, 0, true, 5, {} },
    };
}

TEST (JoystickComponent, DragPositionsGiveDirectionsAndKnobOffsets)
{
    for (const auto& c : pullCases)
    {
        // pullFor is static, so the mapping is checked without building a component.
        const auto pull = JoystickComponent::pullFor (c.x, c.y, c.ctrl);
        EXPECT_EQ (pull.direction, c.direction) << c.x << ", " << c.y << (c.ctrl ? " ctrl" : "");
        EXPECT_EQ (pull.offset, c.offset) << c.x << ", " << c.y;
    }
}

TEST (JoystickComponent, ADragReportsTheDirectionUntilTheButtonIsReleased)
{
    JoystickComponent knob;
    knob.setBounds (0, 0, 45, 46);

    // The press at the centre starts the drag; the drag then picks the direction.
    knob.mouseDown (mouseEventOn (knob, { 22, 22 }));
    knob.mouseDrag (mouseEventOn (knob, { 22, 3 }));
    EXPECT_EQ (knob.joystickDirection, JoystickComponent::up);
    EXPECT_EQ (knob.knobOffset, juce::Point<float> (0.0f, -6.0f));

    // The knob is drawn a third of its picture's size, 6 pixels higher while pulled up.
    EXPECT_EQ (JoystickComponent::knobArea ({ 96, 104 }, knob.knobOffset), juce::Rectangle<int> (6, 0, 32, 34));
    // At rest the knob sits at y 6, so the -6 offset puts its top edge at 0.
    EXPECT_EQ (JoystickComponent::knobArea ({ 96, 104 }, {}), juce::Rectangle<int> (6, 6, 32, 34));

    knob.mouseUp (mouseEventOn (knob, { 22, 3 }));
    // Releasing the button clears both the direction and the offset.
    EXPECT_EQ (knob.joystickDirection, JoystickComponent::none);
    EXPECT_EQ (knob.knobOffset, juce::Point<float>());
}

TEST (ArrowJoystick, ArrowsSitAroundTheKnobAtThePanelsSize)
{
    WidgetTestProcessor processor;
    ArrowJoystick pad (processor.tree, "micAimX1", "micAimZ1");
    pad.setBounds (0, 0, 97, 99);

    // The knob is child 4, the last child, so JUCE keeps it in front of the four arrows.
    EXPECT_EQ (pad.getNumChildComponents(), 5);
    EXPECT_EQ (pad.getChildComponent (4), pad.joystick.get());
    EXPECT_EQ (pad.upArrow->shapeButton.getName(), "playButton");
    // The arrow does not toggle, so it only reports presses.
    EXPECT_FALSE (pad.upArrow->shapeButton.getClickingTogglesState());

    struct Place { ArrowButton* arrow; juce::Rectangle<int> expected; };
    const Place places[] = { { pad.upArrow.get(), { 38, 6, 18, 17 } }, { pad.leftArrow.get(), { 5, 40, 17, 18 } },
                             { pad.rightArrow.get(), { 73, 40, 17, 18 } }, { pad.downArrow.get(), { 38, 74, 18, 17 } } };

    for (const auto& place : places)
    {
        // getLocalArea converts each arrow's bounds into pad coordinates. Each edge may then be
        // off by one pixel from the expected place.
        const auto onPad = pad.getLocalArea (place.arrow, place.arrow->getLocalBounds());
        EXPECT_LE (std::abs (onPad.getX() - place.expected.getX()), 1) << onPad.toString();
        EXPECT_LE (std::abs (onPad.getY() - place.expected.getY()), 1) << onPad.toString();
        EXPECT_LE (std::abs (onPad.getRight() - place.expected.getRight()), 1) << onPad.toString();
        EXPECT_LE (std::abs (onPad.getBottom() - place.expected.getBottom()), 1) << onPad.toString();
    }

    // For the knob, only an overlap with its 45 x 46 box at (25, 25) is required.
    EXPECT_TRUE (pad.joystick->getBounds().intersects (juce::Rectangle<int> (25, 25, 45, 46)));
}

TEST (ArrowJoystick, PressingAnArrowReportsButtonDownAndWritesNoParameter)
{
    WidgetTestProcessor processor;
    ArrowJoystick pad (processor.tree, "micAimX1", "micAimZ1");
    pad.setBounds (0, 0, 97, 99);

    const auto before = processor.value ("micAimX1");
    std::vector<juce::Button::ButtonState> states;
    pad.rightArrow->shapeButton.onStateChange = [&] { states.push_back (pad.rightArrow->shapeButton.getState()); };

    // The button is driven through its juce::Component interface.
    juce::Component& button = pad.rightArrow->shapeButton;
    button.mouseDown (mouseEventOn (button, { 8, 8 }));
    button.mouseUp (mouseEventOn (button, { 8, 8 }));

    ASSERT_FALSE (states.empty());
    EXPECT_EQ (states.front(), juce::Button::buttonDown);
    EXPECT_NE (states.back(), juce::Button::buttonDown);
    // A press is reported as buttonDown, then left on release, and the aim parameter is unchanged.
    EXPECT_EQ (processor.value ("micAimX1"), before);
}

//==============================================================================
namespace
{
    // Pairs a slot text, a distance and a mouse x with the expected position.
    struct TouchCase { const char* slot; int distance; int x; int position; };

    // For slot "1" at distance 0, columns are 7 wide and -5 starts at 112, so x 153 falls in
    // 147..153, which gives 0. Distance -1 moves the edges 18 pixels right and -2 moves them 41
    // right. Slot "2" moves them the same amounts left. In slot "2" at distance 0, -5 covers
    // 109..156 before 7-wide columns begin. Slot "3" and an empty slot match slot "2" at x 108 and
    // 109.
    const TouchCase touchCases[] = {
        { "1", 0, 0, -6 },    { "1", 0, 111, -6 },  { "1", 0, 112, -5 },  { "1", 0, 118, -5 },  { "1", 0, 119, -4 },
        { "1", 0, 153, 0 },   { "1", 0, 188, 5 },   { "1", 0, 189, 6 },   { "1", 0, 400, 6 },
        { "1", -1, 129, -6 }, { "1", -1, 130, -5 }, { "1", -1, 207, 6 },
        { "1", -2, 152, -6 }, { "1", -2, 153, -5 }, { "1", -2, 229, 5 },  { "1", -2, 230, 6 },
        { "2", 0, 108, -6 },  { "2", 0, 109, -5 },  { "2", 0, 156, -5 },  { "2", 0, 157, -4 },  { "2", 0, 226, 5 },
        { "2", 0, 227, 6 },   { "2", -1, 90, -6 },  { "2", -1, 91, -5 },  { "2", -2, 67, -6 },   { "2", -2, 68, -5 },
        { "2", -2, 185, 5 },  { "2", -2, 186, 6 },  { "3", 0, 108, -6 },  { "", 0, 109, -5 },
    };
}

TEST (MicroTouch, MouseXGivesLateralPositionsForEachSlotAndDistance)
{
    for (const auto& c : touchCases)
        EXPECT_EQ (MicroTouch::micAimXForMouse (c.x, c.slot, c.distance), c.position)
            << "slot " << c.slot << " distance " << c.distance << " x " << c.x;
}

TEST (MicroTouch, DragsReadTheSlotsDistanceAndOnlyRecordARequest)
{
    WidgetTestProcessor processor;
    // MicroTouch reads the distance from the slot's micAimZ parameter.
    processor.set ("micAimZ1", -2.0f);
    processor.set ("micAimZ2", 0.0f);

    const auto aim1 = processor.value ("micAimX1"), aim2 = processor.value ("micAimX2");

    MicroTouch touch1 (processor.tree, "1");
    MicroTouch touch2 (processor.tree, "2");
    touch1.setBounds (0, 0, 343, 304);
    touch2.setBounds (0, 0, 339, 304);

    EXPECT_FALSE (touch1.micAimXRequested);
    // The widget asks for keyboard focus.
    EXPECT_TRUE (touch1.getWantsKeyboardFocus());

    touch1.mouseDown (mouseEventOn (touch1, { 153, 100 }));
    touch1.mouseUp (mouseEventOn (touch1, { 153, 100 }));
    EXPECT_FALSE (touch1.micAimXRequested) << "a click without a drag changes nothing";

    touch1.mouseDrag (mouseEventOn (touch1, { 153, 100 }));
    EXPECT_TRUE (touch1.micAimXRequested);
    // With slot 1 at distance -2, -5 begins at 153, so the drag there gives -5.
    EXPECT_EQ (touch1.pendingMicAimX, -5);

    touch2.mouseDrag (mouseEventOn (touch2, { 153, 100 }));
    touch2.mouseDrag (mouseEventOn (touch2, { 300, 100 }));
    EXPECT_EQ (touch2.pendingMicAimX, 6) << "the last drag of a tick wins";

    touch2.mouseDoubleClick (mouseEventOn (touch2, { 10, 10 }));
    // A double click requests the centre position whatever its x.
    EXPECT_EQ (touch2.pendingMicAimX, 0);
    EXPECT_TRUE (touch2.micAimXRequested);

    // Neither drag wrote a parameter; the request is only recorded for later.
    EXPECT_EQ (processor.value ("micAimX1"), aim1);
    EXPECT_EQ (processor.value ("micAimX2"), aim2);
}

TEST (MicroTouch, PaintsNothing)
{
    WidgetTestProcessor processor;
    MicroTouch touch (processor.tree, "1");
    touch.setBounds (0, 0, 343, 304);
    // The widget draws no pixel, so whatever lies beneath it stays visible.
    EXPECT_TRUE (opaqueBounds (paintComponent (touch)).isEmpty());
}

TEST (MicroTouch, ASlotTextWithoutParametersReadsDistanceZero)
{
    WidgetTestProcessor processor;
    MicroTouch touch (processor.tree, "3");
    touch.setBounds (0, 0, 339, 304);

    touch.mouseDrag (mouseEventOn (touch, { 109, 100 }));
    EXPECT_TRUE (touch.micAimXRequested);
    EXPECT_EQ (touch.pendingMicAimX, -5) << "the right-hand slot's columns at distance 0";
}
