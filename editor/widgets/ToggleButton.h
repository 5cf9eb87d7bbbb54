#pragma once

#include "editor/widgets/ButtonGestureAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The look of the picture switch's button; it changes nothing of JUCE's. */
class ToggleButtonLookAndFeel : public juce::LookAndFeel_V4
{
};

//==============================================================================
/** JUCE's image button, taking clicks only inside the rectangle its picture is drawn in.

    With an alpha threshold of 0 JUCE's own hit test accepts the whole component, so a click in the
    margin that the proportional fit leaves beside or above the picture would flip the switch.
*/
class FittedImageButton : public juce::ImageButton
{
public:
    using juce::ImageButton::ImageButton;

    /** The rectangle a picture of the given size fills inside a component of the given size when
        scaled to fit, kept in proportion and centred, rounded as JUCE's image button draws it.
    */
    static juce::Rectangle<int> fittedPictureArea (int pictureWidth, int pictureHeight, int width, int height) noexcept;

    bool hitTest (int x, int y) override;
};

//==============================================================================
/** The system's two-state picture switch (not JUCE's juce::ToggleButton): one image button bound to
    a boolean parameter, drawn from the picture pair that the type code chooses: 1 bypass, 2 wowfx,
    3 magic, 4 linkcut, 5 swap, any other value listen. Hovering changes nothing; the on picture
    shows while the button is pressed or on.

    The widget attaches no behaviour of its own: owners use the public button's callbacks.
    Message thread only.
*/
class ToggleButton : public juce::Component,
                     public juce::Button::Listener
{
public:
    ToggleButton (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int type);
    ~ToggleButton() override;

    void resized() override;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    /** True while the switch is being set to a new state of its parameter, rather than by a
        person: for the button's callbacks to ask. */
    bool isFollowingParameter() const noexcept;

    /** The inner control, named after the parameter ID followed by "_name". */
    std::unique_ptr<FittedImageButton> imageButton;

    /** The off and on pictures the type code chose. */
    const juce::Image& getOffPicture() const noexcept;
    const juce::Image& getOnPicture() const noexcept;

private:
    static constexpr int numPictures = 12;

    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<ButtonGestureAttachment> buttonAttachment;
    juce::Image pictures[numPictures];   // off and on of bypass, wowfx, magic, linkcut, swap, listen
    ToggleButtonLookAndFeel lookAndFeel;
    int toggleType;

    int pairIndex() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
