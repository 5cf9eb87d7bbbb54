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

juce::StringArray InfoWindow::getTypefaceCredits()
{
    // Kept as text rather than drawn into the page, so that the credits follow the typefaces the
    // program uses (README, "Typefaces") without drawing the page again.
    return { "Typefaces: DSEG by keshikan (SIL Open Font License 1.1),",
             "OSP-DIN by OSP (SIL Open Font License 1.1),",
             "Roboto Condensed by Google (Apache License 2.0)." };
}

juce::Rectangle<int> InfoWindow::getCreditsArea()
{
    // Below the page's last rule, left of the maker's name; the page is drawn with this part blank.
    return { 33, 456, 235, 42 };
}

void InfoWindow::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font ((float) juce::roundToInt (0.025 * getHeight())));
    g.drawText (kestrine::getProductVersion(), versionTextPosition.x, versionTextPosition.y, 50, 50,
                juce::Justification::centredLeft, true);

    // Inset a little, so that no edge of a glyph reaches past the blank part of the page.
    const auto credits = getTypefaceCredits();
    auto area = getCreditsArea().reduced (2, 1);
    const auto lineHeight = area.getHeight() / juce::jmax (1, credits.size());

    g.setColour (juce::Colours::grey);
    g.setFont (juce::Font ((float) lineHeight - 3.0f));

    for (const auto& line : credits)
        g.drawFittedText (line, area.removeFromTop (lineHeight), juce::Justification::centredLeft, 1, 0.8f);
}

void InfoWindow::closeButtonPressed()
{
    // onClose may delete this window, so it is called last.
    onClose();
}
