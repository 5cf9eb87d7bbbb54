/*
 * Builds the arrow pad: four drawn arrow buttons around a knob picture that the mouse pulls
 * towards an edge. A drag picks a direction and a six-pixel knob offset from where the pointer is,
 * or centre when Ctrl was held at the press. Release sets the direction back to none and the knob
 * back to rest. The direction is kept in joystickDirection, where the slot panel reads and resets
 * it.
 */
#include "editor/widgets/ArrowJoystick.h"
#include "resources/EmbeddedResources.h"

//==============================================================================
JoystickComponent::JoystickComponent()
{
    const auto bytes = EmbeddedResources::get (EmbeddedResources::Picture::joystickPicture);
    joystickPicture = juce::ImageCache::getFromMemory (bytes.data, bytes.size);
}

JoystickComponent::Pull JoystickComponent::pullFor (int x, int y, bool centreWanted) noexcept
{
    // Ctrl at the press wins over the pointer's place, so the whole drag reports centre wherever
    // it goes.
    if (centreWanted)
        return { centre, {} };

    const auto across = [] (int v) { return v >= 12 && v <= 32; };

    // The four bands are each 21 pixels wide (12..32) and cannot overlap; the middle square and
    // the corners give none, for example (20, 20) or (5, 5).
    if (y <= 10 && across (x))  return { up, { 0.0f, -6.0f } };
    if (x <= 10 && across (y))  return { left, { -6.0f, 0.0f } };
    if (x >= 34 && across (y))  return { right, { 6.0f, 0.0f } };
    if (y >= 34 && across (x))  return { down, { 0.0f, 6.0f } };

    return { none, {} };
}

juce::Rectangle<int> JoystickComponent::knobArea (juce::Point<int> pictureSize, juce::Point<float> offset) noexcept
{
    // For example, a 48 by 48 picture gives a 16 by 16 knob at (3, 3) at rest, and an up pull
    // moves it to (3, -3).
    return { (int) ((float) (pictureSize.x / 16) + offset.x),
             (int) ((float) (pictureSize.y / 16) + offset.y),
             pictureSize.x / 3,
             pictureSize.y / 3 };
}

void JoystickComponent::mouseDown (const juce::MouseEvent&)
{
    // Read once per press: pressing or letting go of Ctrl during the drag does not change the
    // direction.
    centreRequested = juce::ModifierKeys::currentModifiers.isCtrlDown();
}

void JoystickComponent::mouseDrag (const juce::MouseEvent& e)
{
    updateDirection (e.x, e.y);
}

void JoystickComponent::mouseUp (const juce::MouseEvent&)
{
    // This is the same reset that the slot panel's releaseJoystick applies from outside.
    joystickDirection = none;
    knobOffset = {};
    repaint();
}

void JoystickComponent::updateDirection (int x, int y)
{
    const auto pull = pullFor (x, y, centreRequested);
    joystickDirection = pull.direction;
    knobOffset = pull.offset;
    repaint();
}

void JoystickComponent::paint (juce::Graphics& g)
{
    const auto area = knobArea ({ joystickPicture.getWidth(), joystickPicture.getHeight() }, knobOffset);
    g.drawImage (joystickPicture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, joystickPicture.getWidth(), joystickPicture.getHeight(), false);
}

//==============================================================================
ArrowButton::ArrowButton()
    : shapeButton ("playButton",
                   juce::Colour::fromString ("00F88F1C"),
                   juce::Colour::fromString ("88F88F1C"),
                   juce::Colour::fromString ("FFF88F1C"))
{
    juce::Path triangle;
    // An equilateral triangle of side 10 pointing right; the rotated arrows turn it to point up,
    // left and down.
    triangle.addTriangle (0.0f, 0.0f, 0.0f, 10.0f, 8.6602545f, 5.0f);
    shapeButton.setShape (triangle, false, true, true);
    addAndMakeVisible (shapeButton);
}

void ArrowButton::resized()
{
    shapeButton.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

//==============================================================================
ArrowJoystick::ArrowJoystick (juce::AudioProcessorValueTreeState& tree, const juce::String&, const juce::String&)
    : parameterTree (tree)
{
    upArrow = std::make_unique<ArrowButton>();
    leftArrow = std::make_unique<ArrowButton>();
    rightArrow = std::make_unique<ArrowButton>();
    downArrow = std::make_unique<ArrowButton>();
    joystick = std::make_unique<JoystickComponent>();

    const auto pi = juce::MathConstants<float>::pi;
    // Each transform rotates about the button's origin and then moves it into place, which is why
    // these three keep their bounds at the top left in resized.
    upArrow->setTransform (juce::AffineTransform::rotation (-pi * 0.5f).translated (38.0f, 23.0f));
    leftArrow->setTransform (juce::AffineTransform::rotation (pi).translated (22.0f, 58.0f));
    downArrow->setTransform (juce::AffineTransform::rotation (pi * 0.5f).translated (56.0f, 74.0f));

    for (auto* child : { (juce::Component*) upArrow.get(), (juce::Component*) leftArrow.get(),
                         (juce::Component*) rightArrow.get(), (juce::Component*) downArrow.get(),
                         (juce::Component*) joystick.get() })
    {
        // The arrows' drop shadows are blurred and the knob picture scaled when painted; each part
        // keeps its result until its state changes.
        child->setBufferedToImage (true);
        addAndMakeVisible (child);
    }
}

ArrowJoystick::~ArrowJoystick()
{
    // Releases the parts in the reverse of the order the constructor made them.
    joystick.reset();
    downArrow.reset();
    rightArrow.reset();
    leftArrow.reset();
    upArrow.reset();
}

void ArrowJoystick::resized()
{
    upArrow->setBoundsRelative (0.0f, 0.0f, 0.18f, 0.18f);
    leftArrow->setBoundsRelative (0.0f, 0.0f, 0.18f, 0.18f);
    // The right arrow needs no rotation, so unlike the others it is placed by its bounds alone.
    rightArrow->setBoundsRelative (0.75f, 0.4f, 0.18f, 0.18f);
    downArrow->setBoundsRelative (0.0f, 0.0f, 0.18f, 0.18f);
    joystick->setBoundsRelative (0.26f, 0.26f, 0.46f, 0.46f);
}
