#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The LED level meter: eleven segment pictures in a row, of which the first n show. The owner
    turns a level into a segment count; the meter knows nothing of decibels or time and paints
    nothing itself.

    Message thread only.
*/
class Meter : public juce::Component
{
public:
    static constexpr int numSegments = 11;

    Meter();
    ~Meter() override;

    /** Shows segments 1..litSegments and hides the rest; 0 or less hides all, 11 or more shows all. */
    void setLevel (int litSegments);

    void resized() override;

    /** Segment 1..11 (for the owner's tests and layout checks). */
    const juce::ImageComponent& getSegment (int segmentNumber) const;

private:
    juce::Image lowSegmentPicture, midSegmentPicture, topSegmentPicture;
    std::array<juce::ImageComponent, numSegments> segments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
