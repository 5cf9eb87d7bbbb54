#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A picture over a slot's picture area on an opaque light grey ground, so that whatever the
    picture leaves free (a margin or a transparent part) hides the cabinet and microphone beneath
    too; shown over them, it also takes the mouse gestures meant for the area and ignores them.

    The picture is decoded when the overlay first shows (or is painted or asked for it): a hidden
    overlay costs nothing on the editor's first paint. Message thread only.
*/
class OverlayPicture : public juce::Component
{
public:
    /** The grey ground: "FFE5E5E5". */
    static juce::Colour groundColour();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** The picture, decoded now if the overlay has not needed it yet. */
    juce::Image getPicture();

    /** True once the picture has been decoded. */
    bool hasDecodedPicture() const noexcept { return overlayImage.getImage().isValid(); }

protected:
    explicit OverlayPicture (EmbeddedResources::Picture);

private:
    void decodePicture();

    EmbeddedResources::Picture picture;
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
