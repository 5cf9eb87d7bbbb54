#include "editor/widgets/Easymode.h"
#include "dsp/ParameterIds.h"
#include "editor/widgets/CachedPicture.h"

Easymode::Easymode (juce::AudioProcessorValueTreeState* tree, const juce::String& slot)
    : slotText (slot),
      parameterTree (tree)
{
    // Children stack bottom to top in the order they are added: picture, slider, switch.
    panelImage.setImage ({}, juce::RectanglePlacement::centred);
    panelImage.setBufferedToImage (true);   // scaled once per size, not at every paint
    addAndMakeVisible (panelImage);

    if (parameterTree == nullptr)
        return;

    easyModeSlider = std::make_unique<LinearSlider> (*parameterTree, ParameterIds::easySliderStem + slotText, 4);
    addAndMakeVisible (*easyModeSlider);

    easyModeSwap = std::make_unique<::ToggleButton> (*parameterTree, ParameterIds::swapStem + slotText, 5);
    addAndMakeVisible (*easyModeSwap);
}

void Easymode::decodePicture()
{
    if (! panelImage.getImage().isValid())
        panelImage.setImage (getCachedPicture (EmbeddedResources::Picture::easyModePanel), juce::RectanglePlacement::centred);
}

juce::Image Easymode::getPicture()
{
    decodePicture();
    return panelImage.getImage();
}

void Easymode::visibilityChanged()
{
    if (isVisible())
        decodePicture();
}

void Easymode::paint (juce::Graphics&)
{
    // A shown panel has its picture by now; this covers one painted without being shown.
    decodePicture();
}

void Easymode::resized()
{
    panelImage.setBoundsRelative (-0.09f, -0.05f, 1.18f, 1.13f);

    if (easyModeSlider == nullptr)
        return;

    easyModeSlider->setBoundsRelative (0.2f, 0.15f, 0.6f, 0.71f);
    easyModeSwap->setBoundsRelative (0.2f, 0.875f, 0.6f, 0.1f);
}
