#include "editor/widgets/Overlays.h"
#include "editor/widgets/CachedPicture.h"

OverlayPicture::OverlayPicture (EmbeddedResources::Picture p)
    : picture (p)
{
    overlayImage.setImage ({}, juce::RectanglePlacement::centred);
    addAndMakeVisible (overlayImage);

    // The ground and the scaled picture are drawn once per size and kept.
    setBufferedToImage (true);
}

juce::Colour OverlayPicture::groundColour()
{
    return juce::Colour::fromString ("FFE5E5E5");
}

void OverlayPicture::decodePicture()
{
    if (! overlayImage.getImage().isValid())
        overlayImage.setImage (getCachedPicture (picture), juce::RectanglePlacement::centred);
}

juce::Image OverlayPicture::getPicture()
{
    decodePicture();
    return overlayImage.getImage();
}

void OverlayPicture::visibilityChanged()
{
    if (isVisible())
        decodePicture();
}

void OverlayPicture::paint (juce::Graphics& g)
{
    // Shown overlays have their picture by now; this covers one painted without being shown.
    decodePicture();
    g.fillAll (groundColour());
}

void OverlayPicture::resized()
{
    overlayImage.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

// Both slots show the same picture; the slot text is taken for symmetry with the other widgets.
Bypass::Bypass (const juce::String&)
    : OverlayPicture (EmbeddedResources::Picture::bypassOverlay)
{
}

EasyOverlay::EasyOverlay (const juce::String&)
    : OverlayPicture (EmbeddedResources::Picture::easyOverlay)
{
}
