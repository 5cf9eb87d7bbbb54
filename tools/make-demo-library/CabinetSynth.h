#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Synthetic cabinet impulse responses for the demo library. They only imitate the broad traits of
    a miked guitar cabinet: the size group's low resonance and box modes, the speaker's break-up
    peaks and high roll-off, the microphone's colour and proximity effect, and how distance, lateral
    position and angle change the tone. They are not measurements of any real cabinet.

    Deterministic; any thread.
*/
namespace CabinetSynth
{
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int lengthInSamples = 4800;

    /** One impulse response of cabinet (0..34) with microphone (0..11) at a position id such as
        "Z01_XL03_W02". Mono, lengthInSamples long, unscaled (its level follows the distance). */
    juce::AudioBuffer<float> synthesise (int cabinetIndex, int microphoneIndex, const juce::String& positionId);
}
