#include "editor/widgets/KnobSlider.h"

#include "editor/widgets/CachedPicture.h"

//==============================================================================
KnobSliderLookAndFeelBase::KnobSliderLookAndFeelBase (juce::Rectangle<int> sliderAreaInWidget)
    : knobPicture (getCachedPicture (EmbeddedResources::Picture::knobPicture)),
      sliderArea (sliderAreaInWidget)
{
}

float KnobSliderLookAndFeelBase::angleForPosition (float sliderPosProportional) noexcept
{
    return (sliderPosProportional - 0.5f) * 4.08407f;
}

void KnobSliderLookAndFeelBase::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPosProportional, float, float, juce::Slider&)
{
    if (! knobPicture.isValid())
        return;

    const auto half = juce::jmin (width / 2, height / 2);
    const auto radius = (float) (half + 8);
    const auto side = (int) (2.0f * radius);

    // Rescaling the 162-pixel picture costs far more than drawing it, so it happens once per size;
    // the source is kept so that a later size is made from the original, not from a copy.
    if (scaledPicture.getWidth() != side || scaledPicture.getHeight() != side)
        scaledPicture = knobPicture.getWidth() == side && knobPicture.getHeight() == side
                            ? knobPicture
                            : knobPicture.rescaled (side, side, juce::Graphics::highResamplingQuality);

    const auto transform = juce::AffineTransform::rotation (angleForPosition (sliderPosProportional),
                                                            (float) side / 2.0f, (float) side / 2.0f)
                               .translated ((float) x + (float) width * 0.5f - radius,
                                            (float) y + (float) height * 0.5f - radius);

    g.drawImageTransformed (scaledPicture, transform, false);
}

juce::Slider::SliderLayout KnobSliderLookAndFeelBase::getSliderLayout (juce::Slider&)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = sliderArea;
    layout.textBoxBounds = {};
    return layout;
}

//==============================================================================
KnobSlider::KnobSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, int typeCode)
    : parameterTree (tree),
      parameterId (parameterID)
{
    slider = std::make_unique<juce::Slider> (parameterID + "_name");

    if (typeCode == 1)
        slider->setLookAndFeel (&smallLookAndFeel);
    else if (typeCode == 2)
        slider->setLookAndFeel (&regularLookAndFeel);
    else
        slider->setLookAndFeel (&bigLookAndFeel);

    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour::fromString ("FFE40304"));
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour::fromString ("00000000"));
    slider->addListener (this);

    // An unknown ID leaves the knob unbound rather than dereferencing a missing parameter.
    if (auto* parameter = parameterTree.getParameter (parameterID))
        sliderAttachment = std::make_unique<SliderGestureAttachment> (*parameter, *slider, parameterTree.undoManager);

    addAndMakeVisible (*slider);
}

KnobSlider::~KnobSlider()
{
    // The looks are declared after the slider and would go first, while the slider still uses
    // one: detach it, then the attachment and the slider go before the looks.
    slider->setLookAndFeel (nullptr);
    slider->removeListener (this);
    sliderAttachment.reset();
    slider.reset();
}

void KnobSlider::resized()
{
    slider->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

bool KnobSlider::isFollowingParameter() const noexcept
{
    return sliderAttachment != nullptr && sliderAttachment->isFollowingParameter();
}

KnobSliderLookAndFeelBase& KnobSlider::getKnobLook() noexcept
{
    if (auto* look = dynamic_cast<KnobSliderLookAndFeelBase*> (&slider->getLookAndFeel()))
        return *look;

    return bigLookAndFeel;
}
