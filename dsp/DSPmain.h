#pragma once

#include "dsp/BiquadCascade.h"
#include "library/IrEntryReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class CiphManager;

//==============================================================================
/** The engine between the parameter tree and the convolution: it keeps the values derived from 27
    parameters, holds the two slot impulse responses, renders the combined stereo impulse response
    whenever a value or a slot changes and hands each finished one to the audio thread's convolution.

    Threads and how they are kept apart
    -----------------------------------
    Renders, loads and preparations can come at once from the message thread (editor edits, slot
    loads), host threads (automation, state restores) and the audio thread (lazy first loads,
    automation delivered there, a re-preparation after a block-size change).

    - engineLock guards all of the engine's working data: the mapped values, the slot buffers, the
      filters, the render's work buffers and exportBuffer. Only one thread renders, loads into a slot
      or applies a preparation at a time.
    - Nobody who might be the audio thread ever waits for engineLock. A parameter change marks its
      parameter in owedParameters and only tries the lock; prepare stores the playback settings,
      raises preparationOwed and only tries the lock. Whoever holds the engine applies every owed
      change (and renders once for them) before it lets go, and checks again after letting go, so a
      change that arrives during someone else's render is never lost: the newest settings are
      rendered by the thread that happens to hold the engine. The audio thread thus never waits
      for a render or a load started elsewhere; it plays on with the current impulse response.
    - Only the calls made from the message thread wait for engineLock: the slot panel's loadIR,
      renderIR, and the copies for the export and for inspection. The slow part of a load
      (archive, deciphering, decoding) runs before the lock, into a buffer of the load's own.
    - The block step's lazy loads try the lock after decoding; when it is busy, or when the slot was
      loaded by the message thread meanwhile, the decoded entry is dropped and the next block tries
      again while the slot is still unloaded.
    - pendingIRLock guards the hand-over: pendingIR, newIRPending and the spare buffers. A render
      swaps its finished work buffer with pendingIR under it (so a replaced, never-heard impulse
      response gives its storage back to the next render); the audio thread only tries it.
    - JUCE's convolution takes the handed-over buffer by move, so every hand-over gives away one
      buffer's storage. The hand-over puts a spare buffer from a small pool in its place, and a
      render takes one when its work buffer went over, so a render does not allocate while the pool
      lasts. The pool is refilled off the audio thread: after parameter changes on any thread other
      than the one that last ran a block, after slot loads, preparations and export copies, and by a
      message-thread timer. Only when more responses are handed over between two refills than the
      pool holds (automation on the audio thread faster than the timer, or no message loop at all)
      does a render allocate its work buffer.
    - The values the editor's timer reads (irPeak1, irPeak2, slotGain1, slotGain2, mixWeight1,
      mixWeight2) and the loaded flags are atomics.
    - The export reads exportBuffer through copyExportImpulseResponse, which takes engineLock, so it
      always gets the whole impulse response of one render.
    - Slot filters, tone filters and effect filters keep their designs in the JUCE filter objects;
      the render runs them through BiquadCascade and plain per-sample sections with the same
      arithmetic, which gives identical results several times faster.
*/
class DSPmain : public juce::Component,
                public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Thread that builds the processor. Registers the 27 parameter listeners. */
    DSPmain (juce::AudioProcessorValueTreeState& valueTreeState,
             juce::Array<juce::Array<juce::StringArray>>* positionTokens,
             juce::Array<juce::Array<int>>* microphoneEntryOffsets,
             juce::File* irFolder,
             juce::Array<bool>* cabinetUsesDefaultArchive);

    /** Thread that destroys the processor. */
    ~DSPmain() override;

    //==============================================================================
    /** Thread that prepares playback, or the audio thread after a block-size change. Never waits
        for a render: the engine part is applied now or by the thread holding the engine. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The block step, for a buffer of at most two channels: lazy slot loads, the hand-over and
        the convolution. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** The listener of the 27 engine parameters: maps the changed value and renders. Any thread;
        never waits for the engine. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Loads a slot from its current cabinet, microphone and position parameters. Slot 1 or 2.
        Audio thread (block step): never waits for the engine. */
    void loadSlot (int slot);

    /** Loads the entry of the cabinet, microphone and position into a slot ("1" for slot 1, any
        other text for slot 2) and renders. Message thread: waits for a render in progress. */
    void loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionId, const juce::String& slotText);

    /** Renders the combined impulse response from the slots and the current values and publishes
        it for the audio thread. Any thread but the audio thread: waits for the engine. */
    void renderIR();

    //==============================================================================
    /** Copies the left channel of the last render before its final scale into the buffer (one
        channel of irLength samples). False while nothing has been rendered. Message thread. */
    bool copyExportImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies the impulse response waiting for the audio thread. False when none is pending. Any
        thread but the audio thread. */
    bool copyPendingImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies a slot's impulse response (slot 1 or 2; one channel of irLength samples). Message
        thread: waits for a render in progress. */
    void copySlotBuffer (int slot, juce::AudioBuffer<float>& destination);

    /** True while a rendered impulse response waits for the audio thread. Any thread. */
    bool isImpulseResponsePending();

    //==============================================================================
    /** Guards pendingIR and newIRPending. The audio thread only tries it. */
    juce::SpinLock pendingIRLock;

    /** Any thread. Once true, never false again. */
    std::atomic<bool> slot1Loaded { false }, slot2Loaded { false };

    /** Read by the editor's timer without a lock; written by the thread holding the engine. */
    std::atomic<float> irPeak1 { 0.0f }, irPeak2 { 0.0f };
    std::atomic<float> slotGain1 { 1.0f }, slotGain2 { 1.0f };
    std::atomic<float> mixWeight1 { 0.0f }, mixWeight2 { 0.0f };

    /** The gain stage of the impulse-response export, prepared with the playback spec. */
    juce::dsp::Gain<float> exportGain;

    static constexpr int irLength = 9644;
    static constexpr double irSampleRate = 48000.0;

private:
    //==============================================================================
    using SlotFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    using EffectFilter = juce::dsp::IIR::Filter<float>;
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // The per-slot fields, reached by slot number so that the two slots share one code path.
    struct SlotFields
    {
        juce::AudioBuffer<float>& buffer;
        juce::AudioBuffer<float>& copy;
        juce::dsp::Gain<float>& volumeGain;
        juce::dsp::ProcessorChain<SlotFilter, SlotFilter>& filters;
        int& offsetSamples;
        float& panPosition;
        float& lowCutFrequency;
        float& highCutFrequency;
        float& polarity;
        bool& easyMode;
        int& easySliderPosition;
        std::atomic<float>& slotGain;
        std::atomic<float>& mixWeight;
        std::atomic<float>& irPeak;
        std::atomic<bool>& loaded;
    };

    // Indices into the engine parameter table, in listener order.
    enum EngineParameter
    {
        offset1, offset2, volume1, volume2, pan1, pan2, bypass1, bypass2, mix,
        lowcut1, lowcut2, highcut1, highcut2, phase1, phase2, swap1, swap2,
        easySlider1, easySlider2, bass, mid, treble, freq, gain, listen, wowfx, magic,
        numEngineParameters
    };

    static const std::array<const char*, numEngineParameters>& engineParameterIds();

    //==============================================================================
    // Everything below runs with engineLock held.
    void mapParameter (int index);
    void applyEffectModeRule();
    void applyPreparation();
    bool applyOwedChanges();
    void renderLocked();
    void commitSlot (int slot, IrEntryReader::Result, const juce::AudioBuffer<float>& decoded);
    void publish();
    void takeRenderStorage();
    void resetEffectStates();

    /** Lets go of engineLock after honouring every owed change; tries again when a change came in
        after the last check. Never waits. */
    void releaseEngine();

    /** Takes the engine without waiting, applies what is owed and lets go. */
    void serviceOwedWork();

    /** Brings the spare pool back to its size. Never on the audio thread: it allocates. */
    void refillSpares();

    float readValue (int index) const noexcept;
    int readInt (int index) const noexcept;
    bool readSwitch (int index) const noexcept;
    SlotFields slotFields (int slot) noexcept;
    IrEntryReader entryReader() const;

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::Array<juce::Array<juce::StringArray>>* positionTokens;
    juce::Array<juce::Array<int>>* microphoneEntryOffsets;
    juce::File* irFolder;
    juce::Array<bool>* cabinetUsesDefaultArchive;

    double sampleRate = 44100.0;
    juce::uint32 maximumBlockSize = 512;
    juce::uint32 numChannels = 1;

    juce::AudioBuffer<float> slotBuffer1, slotBuffer2;
    juce::dsp::Convolution convolution;
    juce::dsp::Gain<float> volumeGain1, volumeGain2;
    juce::dsp::ProcessorChain<SlotFilter, SlotFilter> slotFilters1, slotFilters2;
    int offsetSamples1 = 0, offsetSamples2 = 0;
    float panPosition1 = -1.0f, panPosition2 = 1.0f;
    float lowCutFrequency1 = 632.46f, lowCutFrequency2 = 632.46f;
    float highCutFrequency1 = 6320.46f, highCutFrequency2 = 6320.46f;
    float polarity1 = 1.0f, polarity2 = 1.0f;
    bool easyMode1 = false, easyMode2 = false;
    int easySliderPosition1 = 5, easySliderPosition2 = 5;

    double filterQ = 1.0 / juce::MathConstants<double>::sqrt2;
    std::unique_ptr<CiphManager> ciphManager;

    juce::AudioBuffer<float> pendingIR;
    bool newIRPending = false;

    static constexpr int numSpares = 8;
    std::array<juce::AudioBuffer<float>, numSpares> spareIRs;

    juce::AudioBuffer<float> exportBuffer;
    bool exportBufferRendered = false;

    juce::dsp::ProcessorChain<SlotFilter, SlotFilter, SlotFilter, SlotFilter> toneFilters;

    // The slot and tone filters hold their designs in slotFilters1, slotFilters2 and toneFilters;
    // these run them, both slots or both channels at once, with the same arithmetic and keep the
    // filter states from one render to the next.
    BiquadCascade<2, 2> slotFilterPasses;
    BiquadCascade<2, 4> toneFilterPasses;

    // The effect filters hold their designs in effectFilters; the render runs them sample by
    // sample with these states, which carry over from render to render like the filters' own.
    static constexpr int numEffectFilters = 6;
    float effectStates[numEffectFilters][2] {};
    juce::dsp::ProcessorChain<EffectFilter, EffectFilter, EffectFilter, EffectFilter, EffectFilter, EffectFilter> effectFilters;

    float bassGain = 1.0f, midGain = 1.0f, trebleGain = 1.0f;
    double sweepFrequency = 3000.0;
    float sweepGain = 1.0f;
    bool listenOn = false;
    int effectMode = 0, lastEffectMode = 0;
    bool effectModeChanged = false;

    juce::dsp::ProcessSpec monoSpec { 44100.0, 512, 1 }, stereoSpec { 44100.0, 512, 2 };

    // The render's work buffers, allocated once: the slot copies and the stereo result, which is
    // swapped with pendingIR when it is published.
    juce::AudioBuffer<float> slotCopy1, slotCopy2, renderBuffer;

    //==============================================================================
    juce::CriticalSection engineLock;
    std::atomic<juce::uint32> owedParameters { 0 };
    std::atomic<bool> preparationOwed { false };
    std::atomic<double> owedSampleRate { 44100.0 };
    std::atomic<juce::uint32> owedBlockSize { 512 }, owedChannels { 1 };
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };

    std::array<std::atomic<float>*, numEngineParameters> parameterValues {};
    std::atomic<float>* slotParameters[2][5] {};

    struct SpareRefillTimer : public juce::Timer
    {
        explicit SpareRefillTimer (DSPmain& e) : engine (e) {}
        void timerCallback() override { engine.refillSpares(); }
        DSPmain& engine;
    };

    SpareRefillTimer spareRefillTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPmain)
};
