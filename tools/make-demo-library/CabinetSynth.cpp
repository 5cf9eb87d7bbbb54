#include "CabinetSynth.h"

#include "library/CabinetTables.h"

#include <juce_dsp/juce_dsp.h>

namespace CabinetSynth
{
namespace
{
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<double>;

    /** A biquad run over a whole buffer, transposed direct form II. */
    void filter (std::vector<double>& signal, const std::array<double, 6>& c)
    {
        const auto a0 = c[3];
        const auto b0 = c[0] / a0, b1 = c[1] / a0, b2 = c[2] / a0, a1 = c[4] / a0, a2 = c[5] / a0;
        double z1 = 0.0, z2 = 0.0;

        for (auto& x : signal)
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            x = y;
        }
    }

    double belowNyquist (double frequency) { return juce::jlimit (20.0, sampleRate * 0.45, frequency); }
    double gain (double decibels)          { return juce::Decibels::decibelsToGain (decibels); }

    void peak (std::vector<double>& s, double hz, double q, double db)  { filter (s, Coefficients::makePeakFilter (sampleRate, belowNyquist (hz), q, gain (db))); }
    void lowShelf (std::vector<double>& s, double hz, double db)        { filter (s, Coefficients::makeLowShelf (sampleRate, belowNyquist (hz), 0.7, gain (db))); }
    void highPass (std::vector<double>& s, double hz, double q)         { filter (s, Coefficients::makeHighPass (sampleRate, belowNyquist (hz), q)); }
    void lowPass (std::vector<double>& s, double hz, double q)          { filter (s, Coefficients::makeLowPass (sampleRate, belowNyquist (hz), q)); }

    //==============================================================================
    /** The cabinet's part: enclosure and speaker. */
    struct CabinetVoice
    {
        double resonanceHz, resonanceQ, resonanceDb;  // the speaker's resonance in its box
        double lowShelfDb;                            // closed back (+) or open back (-)
        double boxModeHz, boxModeDb;                  // the enclosure's first standing wave
        double breakUpHz, breakUpDb;                  // the cone's main break-up peak
        double cutoffHz;                              // where the cone stops radiating
    };

    CabinetVoice cabinetVoice (int cabinetIndex)
    {
        const juce::String name (CabinetTables::cabinet (cabinetIndex).archiveBaseName);
        CabinetVoice v;

        if (name.startsWith ("112"))      v = { 100.0, 1.2, 3.0, -3.0, 190.0, 2.0, 2400.0, 4.0, 5600.0 };
        else if (name.startsWith ("210")) v = { 125.0, 1.0, 2.5, -4.0, 230.0, 1.5, 2900.0, 5.0, 6500.0 };
        else if (name.startsWith ("212")) v = { 90.0, 1.5, 3.5, -1.0, 150.0, 2.5, 2500.0, 4.5, 5400.0 };
        else                              v = { 75.0, 2.0, 4.0, 0.5, 110.0, 3.0, 2300.0, 4.0, 5000.0 };

        if (name.contains ("OPENB") || name.contains ("VIBRO") || name.contains ("BC30"))
            v.lowShelfDb -= 3.0;

        // The speaker: V30-like cones push the upper mids, G12M-like ones are darker and rounder,
        // G12H-like ones tighter, alnico ones chime higher up.
        if (name.contains ("V30"))                                  { v.breakUpHz = 2600.0; v.breakUpDb += 2.5; }
        else if (name.contains ("G12M") || name.contains ("CREAM")) { v.breakUpHz = 1700.0; v.cutoffHz *= 0.88; }
        else if (name.contains ("G12H") || name.contains ("EVH"))   { v.breakUpHz = 3100.0; v.resonanceQ += 0.4; }
        else if (name.contains ("ALNICO"))                          { v.breakUpHz = 3600.0; v.cutoffHz *= 1.1; }

        // Small, repeatable differences between cabinets of the same kind.
        juce::Random random (7919 * (cabinetIndex + 1));
        auto vary = [&random] (double value, double range) { return value * (1.0 + range * (2.0 * random.nextDouble() - 1.0)); };

        v.resonanceHz = vary (v.resonanceHz, 0.08);
        v.boxModeHz = vary (v.boxModeHz, 0.1);
        v.breakUpHz = vary (v.breakUpHz, 0.06);
        v.cutoffHz = vary (v.cutoffHz, 0.05);
        return v;
    }

    /** The microphone's part. */
    struct MicVoice
    {
        double lowCutHz;
        double proximityDb;     // low boost when right at the grille (directional microphones)
        double presenceHz, presenceDb;
        double highCutHz;
    };

    MicVoice micVoice (int microphoneIndex)
    {
        static const MicVoice voices[CabinetTables::numMicrophones] = {
            { 60.0, 6.0, 5000.0, 5.0, 12000.0 },    // "57": dynamic, presence peak
            { 30.0, 3.0, 9000.0, 2.0, 18000.0 },    // "87": large condenser, open top
            { 40.0, 4.0, 3000.0, -2.0, 9000.0 },    // "122": ribbon, dark
            { 40.0, 4.5, 3500.0, -1.0, 10000.0 },   // "160": ribbon, less dark
            { 50.0, 2.0, 8000.0, 3.0, 16000.0 },    // "184": small condenser, bright
            { 45.0, 5.0, 4500.0, 3.5, 13000.0 },    // "421M": dynamic, full mids
            { 45.0, 5.0, 6000.0, 4.5, 14000.0 },    // "421V": the same, voiced brighter
            { 55.0, 5.5, 3800.0, 4.0, 11500.0 },    // "441": dynamic, forward upper mids
            { 60.0, 6.0, 4200.0, 4.5, 12500.0 },    // "545D": dynamic, tight low end
            { 70.0, 4.0, 4000.0, 6.0, 11000.0 },    // "906": flat-faced dynamic, honky mids
            { 35.0, 3.5, 2500.0, 1.5, 15000.0 },    // "FH": condenser, warm
            { 35.0, 2.5, 2000.0, -3.0, 8000.0 },    // "VR2": ribbon, darkest
        };

        return voices[juce::jlimit (0, CabinetTables::numMicrophones - 1, microphoneIndex)];
    }

    /** Distance 0..2, lateral -6..6 (left negative), angle 0..2, read from a position id. */
    struct Position
    {
        int distance = 0, lateral = 0, angle = 0;
    };

    Position parsePosition (const juce::String& positionId)
    {
        Position p;
        p.distance = positionId.substring (1, 3).getIntValue();
        p.lateral = positionId.substring (6, 8).getIntValue() * (positionId.substring (4, 6) == "XL" ? -1 : 1);
        p.angle = positionId.substring (10, 12).getIntValue();
        return p;
    }

    /** Adds an arrival of the given amplitude at a fractional delay. */
    void addArrival (std::vector<double>& signal, double delay, double amplitude)
    {
        const auto whole = (size_t) delay;
        const auto fraction = delay - (double) whole;

        if (whole + 1 < signal.size())
        {
            signal[whole] += amplitude * (1.0 - fraction);
            signal[whole + 1] += amplitude * fraction;
        }
    }
}

//==============================================================================
juce::AudioBuffer<float> synthesise (int cabinetIndex, int microphoneIndex, const juce::String& positionId)
{
    const auto cab = cabinetVoice (cabinetIndex);
    const auto mic = micVoice (microphoneIndex);
    const auto pos = parsePosition (positionId);

    const auto offCentre = std::abs (pos.lateral) / 6.0;   // 0 at the dust cap, 1 at the cone's edge
    const auto leftSide = pos.lateral < 0;

    std::vector<double> signal ((size_t) lengthInSamples, 0.0);

    // Arrivals: the direct sound (later and weaker further away), the cone's edge arriving a little
    // after its centre (a comb whose notches move with the lateral position), and a floor or room
    // reflection that grows with distance.
    const auto direct = 2.0 + 12.0 * pos.distance;
    addArrival (signal, direct, 1.0 / (1.0 + 0.6 * pos.distance));
    addArrival (signal, direct + 1.5 + 4.0 * offCentre + (leftSide ? 0.7 : 0.0), -0.25 * (0.3 + offCentre));
    addArrival (signal, direct + 70.0 + 30.0 * pos.distance, 0.06 + 0.07 * pos.distance);
    addArrival (signal, direct + 190.0 + 45.0 * pos.distance, 0.03 + 0.04 * pos.distance);

    // The enclosure and speaker.
    highPass (signal, cab.resonanceHz * 0.75, 0.7);
    peak (signal, cab.resonanceHz, cab.resonanceQ, cab.resonanceDb);
    lowShelf (signal, 250.0, cab.lowShelfDb);
    peak (signal, cab.boxModeHz, 3.0, cab.boxModeDb);

    // Cone break-up: strongest on the cap's axis, lower and weaker towards the edge and off axis.
    const auto breakUp = cab.breakUpHz * (1.0 - 0.12 * offCentre) * (leftSide ? 0.97 : 1.0);
    peak (signal, breakUp, 2.0, cab.breakUpDb - 2.5 * offCentre - 1.5 * pos.angle);
    peak (signal, breakUp * 1.9, 5.0, 3.0 - 2.0 * offCentre - 1.0 * pos.angle);
    peak (signal, 900.0 + 250.0 * offCentre, 1.5, 1.0 + 2.0 * offCentre);

    const auto cutoff = cab.cutoffHz * (1.0 - 0.3 * offCentre) * (1.0 - 0.17 * pos.angle) * (leftSide ? 0.96 : 1.0);
    lowPass (signal, cutoff, 0.9);
    lowPass (signal, cutoff * 1.25, 0.6);

    // The microphone: proximity effect fades with distance, an angled capsule loses its top.
    lowShelf (signal, 180.0, 0.6 * mic.proximityDb * (pos.distance == 0 ? 1.0 : pos.distance == 1 ? 0.45 : 0.1));
    peak (signal, mic.presenceHz, 1.2, mic.presenceDb * (1.0 - 0.25 * pos.angle));
    peak (signal, 7000.0, 1.5, -2.5 * pos.angle);
    lowPass (signal, mic.highCutHz, 0.7);
    highPass (signal, mic.lowCutHz, 0.7);

    // A half-cosine fade over the last quarter, so that every response ends in silence.
    const auto fadeStart = lengthInSamples * 3 / 4;

    for (int i = fadeStart; i < lengthInSamples; ++i)
        signal[(size_t) i] *= 0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i - fadeStart) / (lengthInSamples - fadeStart)));

    juce::AudioBuffer<float> buffer (1, lengthInSamples);

    for (int i = 0; i < lengthInSamples; ++i)
        buffer.setSample (0, i, (float) signal[(size_t) i]);

    return buffer;
}
}
