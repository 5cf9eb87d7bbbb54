#include "editor/widgets/Overlays.h"
#include "resources/EmbeddedResources.h"

OverlayPicture::OverlayPicture (const void* pictureData, int pictureSize)
    : picture (juce::ImageCache::getFromMemory (pictureData, pictureSize))
{
    overlayImage.setImage (picture, juce::RectanglePlacement::centred);
    addAndMakeVisible (overlayImage);

    // The ground and the scaled picture are drawn once per size and kept.
    setBufferedToImage (true);
}

juce::Colour OverlayPicture::groundColour()
{
    return juce::Colour::fromString ("FFE5E5E5");
}

void OverlayPicture::paint (juce::Graphics& g)
{
    g.fillAll (groundColour());
}

void OverlayPicture::resized()
{
    overlayImage.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

// Both slots show the same picture; the slot text is taken for symmetry with the other widgets.
Bypass::Bypass (const juce::String&)
    : OverlayPicture (EmbeddedResources::get (EmbeddedResources::Picture::bypassOverlay).data,
                      EmbeddedResources::get (EmbeddedResources::Picture::bypassOverlay).size)
{
}

EasyOverlay::EasyOverlay (const juce::String&)
    : OverlayPicture (EmbeddedResources::get (EmbeddedResources::Picture::easyOverlay).data,
                      EmbeddedResources::get (EmbeddedResources::Picture::easyOverlay).size)
{
}
