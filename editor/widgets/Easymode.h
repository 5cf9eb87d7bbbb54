#pragma once

#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/ToggleButton.h"

//==============================================================================
/** The easy-mode panel of one slot, shown beside the picture area while easy mode is on: a
    background picture, the vertical slider "easySlider" + slot and a second easy-mode switch
    "swap" + slot with which the user leaves easy mode. The slot panel reacts to the slider through
    its public inner slider. The background picture is decoded when the panel first shows (or is
    painted or asked for it): a hidden panel costs nothing on the editor's first paint.
    Message thread only.
*/
class Easymode : public juce::Component
{
public:
    Easymode (juce::AudioProcessorValueTreeState* tree, const juce::String& slotText);

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    std::unique_ptr<::ToggleButton> easyModeSwap;
    std::unique_ptr<LinearSlider> easyModeSlider;

    /** The background picture, decoded now if the panel has not needed it yet. */
    juce::Image getPicture();

    /** True once the background picture has been decoded. */
    bool hasDecodedPicture() const noexcept { return panelImage.getImage().isValid(); }

    const juce::ImageComponent& getPanelImage() const noexcept { return panelImage; }

private:
    void decodePicture();

    juce::ImageComponent panelImage;
    juce::String slotText;
    juce::AudioProcessorValueTreeState* parameterTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Easymode)
};
