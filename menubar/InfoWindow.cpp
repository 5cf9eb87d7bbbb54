#include "menubar/InfoWindow.h"
#include "menubar/ProductVersion.h"
#include "resources/EmbeddedResources.h"

InfoWindow::InfoWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff000000),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);

    const auto picture = EmbeddedResources::get (EmbeddedResources::Picture::infoPicture);
    const auto image = juce::ImageCache::getFromMemory (picture.data, picture.size);
    pictureView.setImage (image);
    pictureView.setSize ((int) (pictureScale * (float) image.getWidth()), (int) (pictureScale * (float) image.getHeight()));

    setContentNonOwned (&pictureView, true);
    setResizable (false, false);
}

InfoWindow::~InfoWindow()
{
    clearContentComponent();
}

void InfoWindow::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font ((float) juce::roundToInt (0.025 * getHeight())));
    g.drawText (kestrine::getProductVersion(), versionTextPosition.x, versionTextPosition.y, 50, 50,
                juce::Justification::centredLeft, true);
}

void InfoWindow::closeButtonPressed()
{
    // onClose may delete this window, so it is called last.
    onClose();
}
