/*
 * Builds one slot's aim control: two hidden sliders bound to the slot's lateral and distance
 * parameters through gesture attachments, and a marker picture drawn at the lateral position.
 * Drags, releases and double clicks turn an x position into a column, set the lateral slider
 * asynchronously and move the marker at once. The timer feeds the slider's value back through
 * showMicAimX. paint records the position it last drew over the whole control, and showMicAimX
 * repaints only when that differs, so the marker is never left where it was drawn before.
 */
#include "editor/widgets/AimJoystick.h"
#include "resources/EmbeddedResources.h"

namespace
{
    EmbeddedResources::Resource aimBytes() noexcept
    {
        return EmbeddedResources::get (EmbeddedResources::Picture::aimPicture);
    }

    void setUpHiddenSlider (juce::Slider& slider, juce::LookAndFeel& look, juce::Slider::SliderStyle style)
    {
        slider.setLookAndFeel (&look);
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour::fromString ("FFE40304"));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour::fromString ("00000000"));
    }
}

AimJoystickXLookAndFeel::AimJoystickXLookAndFeel()
    : ThumbLookAndFeel (Orientation::horizontal, aimBytes().data, aimBytes().size, juce::Rectangle<int> (16, 10, 52, 6))
{
}

AimJoystickZLookAndFeel::AimJoystickZLookAndFeel()
    : ThumbLookAndFeel (Orientation::vertical, aimBytes().data, aimBytes().size, juce::Rectangle<int> (10, 16, 6, 52))
{
}

//==============================================================================
AimJoystick::AimJoystick (juce::AudioProcessorValueTreeState& tree, const juce::String& micAimXId, const juce::String& micAimZId)
    : parameterTree (tree)
{
    aimXSlider = std::make_unique<juce::Slider> (micAimXId);
    setUpHiddenSlider (*aimXSlider, xLookAndFeel, juce::Slider::LinearHorizontal);

    aimZSlider = std::make_unique<juce::Slider> (micAimZId);
    setUpHiddenSlider (*aimZSlider, zLookAndFeel, juce::Slider::LinearVertical);

    aimXSlider->addListener (this);
    aimZSlider->addListener (this);

    auto attach = [this] (const juce::String& id, juce::Slider& slider)
    {
        std::unique_ptr<SliderGestureAttachment> attachment;

        // An id missing from the tree leaves that slider without an attachment, so it moves
        // without writing any parameter.
        if (auto* parameter = parameterTree.getParameter (id))
            attachment = std::make_unique<SliderGestureAttachment> (*parameter, slider, parameterTree.undoManager);

        return attachment;
    };

    aimXAttachment = attach (micAimXId, *aimXSlider);
    aimZAttachment = attach (micAimZId, *aimZSlider);

    const auto bytes = aimBytes();
    aimPicture = juce::ImageCache::getFromMemory (bytes.data, bytes.size);
    // Read after the attachments are made, so the marker starts at whatever value the slider holds
    // by then.
    displayedMicAimX = (int) aimXSlider->getValue();
}

AimJoystick::~AimJoystick()
{
    // The looks are members that go after this body: the sliders must let go of them first.
    aimXSlider->setLookAndFeel (nullptr);
    aimZSlider->setLookAndFeel (nullptr);
    // The attachments were handed the sliders, so they are released before the sliders.
    aimXAttachment.reset();
    aimZAttachment.reset();
    aimXSlider.reset();
    aimZSlider.reset();
}

int AimJoystick::positionForMouseX (int x, int width) noexcept
{
    // At the panel's width of about 97, each column is 7 pixels: x 0..6 gives -6, x 43 gives 0,
    // and x 84 or more gives 6. A width under 13 makes the column 0, so any x of 0 or more gives
    // 6.
    const auto column = width / 13;

    for (int i = 1; i <= 12; ++i)
        if (x < i * column)
            return i - 7;

    return 6;
}

juce::Rectangle<int> AimJoystick::markerArea (int micAimX) noexcept
{
    // Six pixels per step from 35.79, truncated towards zero: -6 gives -0.21 and so 0, -5 gives 5,
    // and 6 gives 71.
    const auto x = (int) (2.0f * (3.0f * (float) micAimX) + 35.79f);
    return { x, 35, 28, 28 };
}

void AimJoystick::paint (juce::Graphics& g)
{
    const auto area = markerArea (displayedMicAimX);
    g.drawImage (aimPicture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, aimPicture.getWidth(), aimPicture.getHeight(), false);

    // What was drawn, not what was asked for: only a paint of the whole control puts the marker on
    // the screen and takes an earlier one off it.
    if (g.getClipBounds().contains (getLocalBounds()))
        paintedMicAimX = displayedMicAimX;
}

void AimJoystick::showMicAimX (int micAimX)
{
    displayedMicAimX = micAimX;

    // Before the first paint there is nothing on the screen to correct: the first paint of the
    // window draws the marker wherever it is by then.
    if (paintedMicAimX.has_value() && *paintedMicAimX != micAimX)
        repaint();
}

void AimJoystick::setAimFromMouse (int x)
{
    const auto position = positionForMouseX (x, getWidth());
    // The slider's notification is posted for later; the marker moves now, so it follows the mouse
    // without waiting for that notification or for the timer.
    aimXSlider->setValue (position, juce::sendNotificationAsync);
    showMicAimX (position);
}

void AimJoystick::mouseDrag (const juce::MouseEvent& e)
{
    setAimFromMouse (e.x);
}

void AimJoystick::mouseUp (const juce::MouseEvent& e)
{
    setAimFromMouse (e.x);
}

void AimJoystick::mouseDoubleClick (const juce::MouseEvent&)
{
    setAimFromMouse (centreClickX);
}
