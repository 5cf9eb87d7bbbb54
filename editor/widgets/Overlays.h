#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A picture over a slot's picture area on an opaque light grey ground, so that whatever the
    picture leaves free (a margin or a transparent part) hides the cabinet and microphone beneath
    too; shown over them, it also takes the mouse gestures meant for the area and ignores them.
    Message thread only.
*/
class OverlayPicture : public juce::Component
{
public:
    /** The grey ground: "FFE5E5E5". */
    static juce::Colour groundColour();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Image getPicture() const { return overlayImage.getImage(); }

protected:
    OverlayPicture (const void* pictureData, int pictureSize);

private:
    juce::Image picture;
    juce::ImageComponent overlayImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPicture)
};

/** Shown over the picture area while the slot is bypassed. */
class Bypass : public OverlayPicture
{
public:
    explicit Bypass (const juce::String& slotText);
};

/** Shown over the picture area while the slot is in easy mode. */
class EasyOverlay : public OverlayPicture
{
public:
    explicit EasyOverlay (const juce::String& slotText);
};
