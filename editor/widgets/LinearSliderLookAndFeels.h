#pragma once

#include "editor/widgets/ThumbLookAndFeel.h"

//==============================================================================
/** The four looks of LinearSlider, one per type code. Each draws only its thumb picture at half
    size; all but the angle look fix the slider rectangle in the widget's pixels. Message thread only.
*/
class MicDegreeSliderLookAndFeel : public ThumbLookAndFeel
{
public:
    MicDegreeSliderLookAndFeel();
};

class MixSliderLookAndFeel : public ThumbLookAndFeel
{
public:
    MixSliderLookAndFeel();
};

class PhaseSliderLookAndFeel : public ThumbLookAndFeel
{
public:
    PhaseSliderLookAndFeel();
};

class VerticalSliderLookAndFeel : public ThumbLookAndFeel
{
public:
    VerticalSliderLookAndFeel();
};
