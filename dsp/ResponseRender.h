#pragma once

#include "dsp/BiquadCascade.h"

#include <juce_dsp/juce_dsp.h>

//==============================================================================
/** Every value a render depends on besides the two slot buffers, as the engine maps them from its
    parameters; index 0 is slot 1. Two renders of equal settings and slots give the same response
    (up to the filters' decayed tails, which carry over from one render to the next).
*/
struct RenderSettings
{
    int offsetSamples[2] {};
    float volumeGain[2] {};
    float panPosition[2] { -1.0f, 1.0f };
    float lowCut[2] { 632.46f, 632.46f }, highCut[2] { 6320.46f, 6320.46f };
    float polarity[2] { 1.0f, 1.0f };
    float slotGain[2] { 1.0f, 1.0f }, mixWeight[2] {};
    bool easyMode[2] {};
    int easySliderPosition[2] { 5, 5 };
    float bassGain = 1.0f, midGain = 1.0f, trebleGain = 1.0f, sweepGain = 1.0f;
    double sweepFrequency = 3000.0;
    bool listenOn = false;
    int effectMode = 0;   // 0 none, 1 "wowfx", 2 "magic"

    bool operator== (const RenderSettings&) const noexcept;
    bool operator!= (const RenderSettings& other) const noexcept { return ! operator== (other); }
};

//==============================================================================
/** Renders the combined stereo impulse response from the two slot buffers: each slot's easy-mode
    trim, level and low and high cut, then the balance, pan and polarity into two channels, the
    tone section (bass, mid, treble and the sweepable peak or its band-pass) and the stereo effect.

    Every filter is designed at the response's own rate, never at the playback rate: JUCE's
    convolution resamples the response to the playback rate only afterwards, so a corner designed
    at any other rate would land elsewhere than its knob reads, and the exported response would
    change with the session.

    The filters run as BiquadCascade and plain per-sample sections with the arithmetic of JUCE's
    IIR filters; their states carry over from one render to the next as a filter's would, until
    reset(). Everything a render touches is allocated by the constructor.

    Whoever owns it keeps it to one thread at a time (the engine: the thread holding its lock).
*/
class ResponseRender
{
public:
    static constexpr int irLength = 9644;

    /** The rate of the slot entries and of the rendered response. */
    static constexpr double irSampleRate = 48000.0;

    ResponseRender();

    /** Clears every filter state, as a fresh render has them; the next render designs its effect
        filters anew. */
    void reset() noexcept;

    /** Renders into destination (two channels of irLength samples) the response at its final
        level, and into exportCopy (one channel) its left channel before the final scale. The slot
        buffers hold one channel of irLength samples each. Returns each slot's peak after its level
        and cuts. */
    std::array<float, 2> render (const RenderSettings& settings,
                                 const juce::AudioBuffer<float>& slot1,
                                 const juce::AudioBuffer<float>& slot2,
                                 juce::AudioBuffer<float>& destination,
                                 juce::AudioBuffer<float>& exportCopy);

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    void designEffects (int effectMode);
    void runEffects (juce::AudioBuffer<float>& response, int effectMode);

    juce::AudioBuffer<float> slotCopies[2];

    // The designs, made once and given new values by each render.
    Coefficients::Ptr slotDesigns[2][2];   // high pass, low pass
    Coefficients::Ptr toneDesigns[4];      // bass, mid, treble, sweepable

    static constexpr int numEffectFilters = 6;   // mid, side, left 1 and 2, right 1 and 2
    Coefficients::Ptr effectDesigns[numEffectFilters];
    int designedEffectMode = 0;
    bool effectsDesigned = false;

    BiquadCascade<2, 2> slotFilterPasses;
    BiquadCascade<2, 4> toneFilterPasses;
    float effectStates[numEffectFilters][2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResponseRender)
};
