#pragma once

#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/ToggleButton.h"

//==============================================================================
/** The easy-mode panel of one slot, shown beside the picture area while easy mode is on: a
    background picture, the vertical slider "easySlider" + slot and a second easy-mode switch
    "swap" + slot with which the user leaves easy mode. The slot panel reacts to the slider through
    its public inner slider. Message thread only.
*/
class Easymode : public juce::Component
{
public:
    Easymode (juce::AudioProcessorValueTreeState* tree, const juce::String& slotText);

    void resized() override;

    std::unique_ptr<::ToggleButton> easyModeSwap;
    std::unique_ptr<LinearSlider> easyModeSlider;

    juce::Image getPicture() const { return panelImage.getImage(); }
    const juce::ImageComponent& getPanelImage() const noexcept { return panelImage; }

private:
    juce::Image picture;
    juce::ImageComponent panelImage;
    juce::String slotText;
    juce::AudioProcessorValueTreeState* parameterTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Easymode)
};
