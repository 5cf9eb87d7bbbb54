#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

//==============================================================================
/** An invisible mouse area over a slot's cabinet picture: dragging across it asks for the lateral
    microphone position under the mouse, a double click asks for the centre. It only records the
    request; the editor's timer hands it to the aim control's hidden slider. Nothing is written to
    a parameter here. Message thread only.
*/
class MicroTouch : public juce::Component
{
public:
    MicroTouch (juce::AudioProcessorValueTreeState& tree, const juce::String& slotText);

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The lateral position -6..6 under a mouse x for a slot text and a distance -2..0. The column
        limits of slot "1" move right with the distance, those of any other slot left.
    */
    static int micAimXForMouse (int x, const juce::String& slotText, int distance) noexcept;

    int pendingMicAimX = 0;
    bool micAimXRequested = false;

private:
    void micAimXFromMouse (int x);

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String slotText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicroTouch)
};
