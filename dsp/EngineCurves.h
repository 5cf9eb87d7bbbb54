#pragma once

/** The pure mappings from parameter values to the engine's values.

    Each takes the parameter's value as the engine reads it (truncated toward zero to an int, or a
    switch) and has no state, so the engine, the editor and the tests can call any of them from any
    thread. Arithmetic is in single precision unless a function says otherwise, because the mapped
    values must match the sound of the existing presets to the last bit.
*/
namespace EngineCurves
{
    /** The start offset of a slot's entry in its slot buffer for "offset1"/"offset2" (0..100):
        0 to 44 samples. */
    int offsetSamples (int offsetValue) noexcept;

    /** The linear slot level for "volume1"/"volume2" (0..100), through the output volume curve. */
    float slotVolumeGain (int volumeValue) noexcept;

    /** The pan position -1 (left) .. +1 (right) for "pan1"/"pan2" (-50..50). */
    float panPosition (int panValue) noexcept;

    /** The pan position a render uses on an output of this many channels: panPosition on two, and
        the centre (0) on any other, where the one channel heard carries every slot at its centred
        level. */
    float panPosition (int panValue, unsigned int numOutputChannels) noexcept;

    /** The weight of slot 2 in the mix for "mix" (0..100); slot 1's weight is 1 minus this. */
    float mixWeight2 (int mixValue) noexcept;

    /** The high-pass corner in Hz for "lowcut1"/"lowcut2" (0..100): 20 Hz to 5000 Hz. */
    float lowCutFrequency (int lowCutValue) noexcept;

    /** The low-pass corner in Hz for "highcut1"/"highcut2" (0..100): 500 Hz to 20000 Hz. */
    float highCutFrequency (int highCutValue) noexcept;

    /** +1, or -1 for a "phase1"/"phase2" value of 1. */
    float polarity (int phaseValue) noexcept;

    /** The stretch of a cut of depth n on the tone curve. */
    float cutStretch (int n) noexcept;

    /** The stretch of a boost of height n on the tone curve. */
    float boostStretch (int n) noexcept;

    /** The gain factor of a tone peak for "bass", "mid" or "treble" (0..100): 0.563 .. 1 .. 1.773. */
    float toneGainFactor (int toneValue) noexcept;

    /** The gain factor of the sweepable peak for "gain" (0..100): 1 at 0 down to 0.316 at 100. */
    float sweepGainFactor (int gainValue) noexcept;

    /** The sweepable filter's frequency in Hz for "freq" (0..100): 2000 Hz to 4000 Hz. */
    double sweepFrequency (int freqValue) noexcept;

    /** The level trim of a slot in easy mode for its slider position (0..10): 0.8 .. 1.2. */
    float easyModeTrim (int sliderPosition) noexcept;

    /** The stereo effect: 0 none, 1 "wowfx", 2 "magic". Only a two-channel output has one. */
    int effectMode (unsigned int numOutputChannels, bool wowfxOn, bool magicOn) noexcept;

    /** A filter corner that a design at this rate can take: frequencies at or above half the rate
        would give an unstable or meaningless biquad, so they are held just below it. */
    float designableFrequency (float frequency, double sampleRate) noexcept;
}
