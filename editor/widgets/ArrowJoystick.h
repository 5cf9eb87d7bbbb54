#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The pulled knob of the arrow pad. Pulling it towards an edge reports a direction while the
    mouse button is held; the editor's timer reads joystickDirection and the slot panel steps the
    microphone. It binds to no parameter. Message thread only.
*/
class JoystickComponent : public juce::Component
{
public:
    enum Direction
    {
        none = 0,
        up = 1,
        left = 2,
        right = 3,
        down = 4,
        centre = 5
    };

    JoystickComponent();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The direction and knob offset for a mouse position relative to the knob component; with
        centreRequested the answer is always centre. First matching rule wins.
    */
    struct Pull
    {
        int direction;
        juce::Point<float> offset;
    };

    static Pull pullFor (int x, int y, bool centreRequested) noexcept;

    /** Where the knob picture is drawn: a third of its size, 1/16 of it in from the corner, moved by
        the offset.
    */
    static juce::Rectangle<int> knobArea (juce::Point<int> pictureSize, juce::Point<float> offset) noexcept;

    juce::Image joystickPicture;
    int joystickDirection = none;
    juce::Point<float> knobOffset;
    bool centreRequested = false;

private:
    void updateDirection (int x, int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoystickComponent)
};

//==============================================================================
/** One triangular arrow of the pad (the system's own class, not JUCE's juce::ArrowButton): a shape
    button pointing right, turned into place by its owner's transform. It is never toggled; owners
    watch its state through shapeButton.onStateChange. Message thread only.
*/
class ArrowButton : public juce::Component
{
public:
    ArrowButton();

    void resized() override;

    juce::ShapeButton shapeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButton)
};

//==============================================================================
/** The arrow pad: four arrows around the knob. None of its parts binds to a parameter; the slot
    panel does the stepping. Message thread only.
*/
class ArrowJoystick : public juce::Component
{
public:
    ArrowJoystick (juce::AudioProcessorValueTreeState& tree, const juce::String& micAimXId, const juce::String& micAimZId);
    ~ArrowJoystick() override;

    void resized() override;

    std::unique_ptr<ArrowButton> upArrow, leftArrow, rightArrow, downArrow;
    std::unique_ptr<JoystickComponent> joystick;

private:
    juce::AudioProcessorValueTreeState& parameterTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowJoystick)
};
