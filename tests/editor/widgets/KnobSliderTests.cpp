/*
 * Tests KnobSlider against the full PluginAudioProcessor's parameter tree. The type code chooses
 * one of three looks, each with fixed slider bounds and a rescaled square picture, and the tests
 * check that choice, the pointer angle as found in painted pixels, the value mapping, reuse of the
 * rescaled picture, the hidden text box, two-way binding, and that destroying a knob fires no JUCE
 * assertion. KnobFixture's setParameter wraps each normalised write in a begin/end gesture.
 */
#include "editor/widgets/KnobSlider.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // One row of the type-code table: expected look name, slider bounds and square picture side.
    struct KnobLookCase
    {
        int typeCode;
        const char* lookName;
        juce::Rectangle<int> sliderArea;
        int pictureSide;
    };

    // Names the look by its concrete class so a failing check prints readable text; any other
    // class gives "none".
    const char* lookNameOf (const KnobSliderLookAndFeelBase& look)
    {
        if (dynamic_cast<const SmallKnobSliderLookAndFeel*> (&look) != nullptr)   return "small";
        if (dynamic_cast<const RegularKnobSliderLookAndFeel*> (&look) != nullptr) return "regular";
        if (dynamic_cast<const BigKnobSliderLookAndFeel*> (&look) != nullptr)     return "big";
        return "none";
    }

    // Paints the knob and its children into a transparent ARGB image of the widget's size; the
    // tests paint before reading getScaledPicture().
    juce::Image paintKnob (KnobSlider& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        return image;
    }

    /** The direction, in degrees clockwise from straight up, of the knob's white pointer line:
        the centroid of the near-white pixels inside the knob face, seen from the knob's centre.
    */
    double pointerAngleDegrees (const juce::Image& image, juce::Point<float> centre, float faceRadius)
    {
        double sumX = 0.0, sumY = 0.0;
        int count = 0;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                // The 0.5 offset measures from pixel centres, so pixels on either side of the
                // centre weigh evenly.
                const auto dx = (float) x + 0.5f - centre.x, dy = (float) y + 0.5f - centre.y;

                // Only mostly opaque, bright, nearly grey pixels within faceRadius of the centre
                // count as the pointer.
                if (c.getAlpha() > 200 && c.getBrightness() > 0.85f && c.getSaturation() < 0.2f
                    && std::hypot (dx, dy) < faceRadius)
                {
                    sumX += dx;
                    sumY += dy;
                    ++count;
                }
            }
        }

        // With no such pixel the result is NaN, which fails any EXPECT_NEAR.
        if (count == 0)
            return std::nan ("");

        // atan2(x, -y) measures clockwise from straight up because image y grows downward: a
        // centroid straight above the centre (dx 0, dy negative) gives 0 degrees, one straight to
        // the right gives 90.
        return juce::radiansToDegrees (std::atan2 (sumX / count, -sumY / count));
    }

    struct KnobFixture : public ::testing::Test
    {
        PluginAudioProcessor processor;
        // Refers into processor's tree; processor is declared first, so it is built before this
        // reference is bound.
        juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();

        // Takes a normalised 0..1 value; id must name a parameter in the tree.
        void setParameter (const juce::String& id, float normalised)
        {
            auto* parameter = tree.getParameter (id);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }
    };
}

//==============================================================================
TEST_F (KnobFixture, TypeCodeChoosesTheLookAndItsFixedSliderArea)
{
    // Codes 1 to 3 pick small, regular and big; every other code tried (0, 4, -1) gives the big
    // look.
    const KnobLookCase cases[] = {
        { 1,  "small",   { -4, 0, 61, 61 },  76 },
        { 2,  "regular", { -9, -8, 76, 76 }, 92 },
        { 3,  "big",     { -7, -3, 78, 78 }, 94 },
        { 0,  "big",     { -7, -3, 78, 78 }, 94 },
        { 4,  "big",     { -7, -3, 78, 78 }, 94 },
        { -1, "big",     { -7, -3, 78, 78 }, 94 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typeCode);
        KnobSlider knob (tree, "bass", c.typeCode);
        knob.setSize (90, 90);

        auto& look = knob.getKnobLook();
        EXPECT_STREQ (lookNameOf (look), c.lookName);
        EXPECT_EQ (&knob.slider->getLookAndFeel(), &look);
        EXPECT_EQ (knob.slider->getName(), "bass_name");
        EXPECT_EQ (knob.slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag);

        // The knob is drawn at the same place whatever size the owner gives the widget.
        EXPECT_EQ (look.getSliderLayout (*knob.slider).sliderBounds, c.sliderArea);
        // At 30 x 200 the slider bounds are unchanged, so they depend on the look alone, not on
        // the widget's size.
        knob.setSize (30, 200);
        EXPECT_EQ (look.getSliderLayout (*knob.slider).sliderBounds, c.sliderArea);

        // The scaled picture is read only after a paint.
        paintKnob (knob);
        EXPECT_EQ (look.getScaledPicture().getWidth(), c.pictureSide);
        EXPECT_EQ (look.getScaledPicture().getHeight(), c.pictureSide);
    }
}

TEST_F (KnobFixture, PointerTurns117DegreesEachWayAndStandsUprightInTheMiddle)
{
    // Regular look: a 92-pixel knob centred at (29, 30) of the widget.
    KnobSlider knob (tree, "volume1", 2);
    knob.setSize (70, 70);
    const juce::Point<float> centre { 29.0f, 30.0f };

    // Normalised 0, 0.5 and 1 are expected at -117, 0 and +117 degrees, within 4 degrees each.
    const std::pair<float, double> cases[] = { { 0.0f, -117.0 }, { 0.5f, 0.0 }, { 1.0f, 117.0 } };

    for (const auto& [normalised, expectedDegrees] : cases)
    {
        SCOPED_TRACE (normalised);
        setParameter ("volume1", normalised);
        // The search keeps to 30 pixels around the knob's centre.
        const auto angle = pointerAngleDegrees (paintKnob (knob), centre, 30.0f);
        EXPECT_NEAR (angle, expectedDegrees, 4.0);
    }
}

TEST_F (KnobFixture, MiddleOfAnIntegerRangeIsExactlyUnturned)
{
    KnobSlider knob (tree, "bass", 1);
    // The value check expects bass's range to have 50 as its middle, which must give an angle of
    // exactly 0, not just near it.
    setParameter ("bass", tree.getParameter ("bass")->convertTo0to1 (50.0f));

    EXPECT_EQ (knob.slider->getValue(), 50.0);
    // angleForPosition is static and takes the slider's 0..1 proportion.
    EXPECT_FLOAT_EQ (KnobSliderLookAndFeelBase::angleForPosition ((float) knob.slider->valueToProportionOfLength (50.0)), 0.0f);
}

TEST_F (KnobFixture, RotaryStartAndEndAnglesDoNotMoveThePointer)
{
    KnobSlider knob (tree, "volume1", 2);
    knob.setSize (70, 70);
    setParameter ("volume1", 1.0f);
    const auto before = paintKnob (knob);

    // Rotary start and end of 0.3 and 1.2 radians are expected to leave the drawn pointer within
    // 0.01 degrees of where it was.
    knob.slider->setRotaryParameters (0.3f, 1.2f, true);
    const auto after = paintKnob (knob);

    EXPECT_NEAR (pointerAngleDegrees (after, { 29.0f, 30.0f }, 30.0f),
                 pointerAngleDegrees (before, { 29.0f, 30.0f }, 30.0f), 0.01);
}

TEST_F (KnobFixture, RescaledPictureIsMadeOnceAndReusedByLaterPaints)
{
    KnobSlider knob (tree, "volume", 3);
    knob.setSize (80, 80);

    paintKnob (knob);
    // Compares pixel-data pointers, not pixels: the paint at a new value must reuse the same Image
    // rather than rescale again.
    const auto* firstPixels = knob.getKnobLook().getScaledPicture().getPixelData();
    setParameter ("volume", 0.8f);
    paintKnob (knob);

    EXPECT_EQ (knob.getKnobLook().getScaledPicture().getPixelData(), firstPixels);
}

TEST_F (KnobFixture, NoTextBoxIsEverVisible)
{
    KnobSlider knob (tree, "gain", 1);
    knob.setSize (60, 60);

    for (auto* child : knob.slider->getChildren())
        EXPECT_TRUE (! child->isVisible() || child->getBounds().isEmpty());
}

TEST_F (KnobFixture, SliderFollowsTheParameterAndWritesItBack)
{
    KnobSlider knob (tree, "pan2", 2);

    setParameter ("pan2", 1.0f);
    // Normalised 1 is expected to be 50, and -20 set on the slider to land in the raw parameter
    // value.
    EXPECT_EQ (knob.slider->getValue(), 50.0);

    knob.slider->setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("pan2")->load(), -20.0f);
}

TEST_F (KnobFixture, DestructionReleasesTheLookBeforeItGoes)
{
    // Collects JUCE assertions across the loop, such as one for a look deleted while its slider
    // still uses it.
    CapturedJuceAssertions assertions;

    for (int typeCode : { 1, 2, 3 })
    {
        auto knob = std::make_unique<KnobSlider> (tree, "mid", typeCode);
        knob->setSize (60, 60);
        // Paints first so each look has built its picture before the knob is destroyed.
        paintKnob (*knob);
        knob.reset();
    }

    EXPECT_FALSE (assertions.anyFired()) << assertions.text();
}
