#include "editor/widgets/LinearSlider.h"

LinearSlider::LinearSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int type)
    : parameterTree (tree)
{
    slider = std::make_unique<juce::Slider> (parameterId + "_name");

    switch (type)
    {
        case 1:  slider->setLookAndFeel (&micDegreeLookAndFeel); break;
        case 2:  slider->setLookAndFeel (&mixLookAndFeel); break;
        case 3:  slider->setLookAndFeel (&phaseLookAndFeel); break;
        default: slider->setLookAndFeel (&verticalLookAndFeel); break;
    }

    slider->setSliderStyle (type == 4 ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour::fromString ("FFE40304"));
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour::fromString ("00000000"));
    slider->addListener (this);

    // An unknown ID leaves the slider unbound rather than dereferencing a missing parameter.
    if (auto* parameter = parameterTree.getParameter (parameterId))
        sliderAttachment = std::make_unique<SliderGestureAttachment> (*parameter, *slider, parameterTree.undoManager);

    addAndMakeVisible (*slider);
}

LinearSlider::~LinearSlider()
{
    // The looks are members that go after this body: the slider must let go of its look first.
    slider->setLookAndFeel (nullptr);
    sliderAttachment.reset();
    slider.reset();
}

void LinearSlider::resized()
{
    slider->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

bool LinearSlider::isFollowingParameter() const noexcept
{
    return sliderAttachment != nullptr && sliderAttachment->isFollowingParameter();
}
