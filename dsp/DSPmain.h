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
    Changes come at once from the message thread (editor edits, slot loads), host threads
    (automation, state restores) and the audio thread (automation delivered there, the block step,
    a re-preparation after a block-size change). The audio thread only reads values, marks work as
    owed, tries pendingIRLock, takes a finished impulse response and convolves: it never renders,
    loads, allocates, touches a file or waits for a lock. Whether the calling thread is the audio
    thread is answered by AudioBlockScope, which the processor's block sets.

    - The engine has a worker thread of its own, which does every piece of work that the audio
      thread or a host thread marks as owed: the renders for parameter changes, the preparations
      asked for inside a block and the lazy first loads of the two slots. It waits on workOwed,
      which the message thread signals, and otherwise looks at the owed flags every
      workerPollMs milliseconds (the audio thread never signals: the event takes a mutex).
    - engineLock guards all of the engine's working data: the mapped values, the slot buffers, the
      filters, the render's work buffers and exportBuffer. Only the worker and calls made on the
      message thread (loadIR, renderIR, the copies for the export and for inspection) and a
      preparation outside an audio block take it, and they may wait for it: nobody who holds it
      makes anyone on the audio thread wait.
    - A parameter change on any thread sets its bit in owedParameters; whoever holds the engine
      next maps every owed parameter from its current value and renders once for them before it
      lets go, so the newest settings are the ones rendered and a burst of changes costs one
      render. prepare stores the playback settings and raises preparationOwed the same way.
    - Lazy first loads: while a slot has never been loaded, each block raises the slot's
      loadAsked flag and the worker loads the slot from its parameters (archive, deciphering and
      decoding before the lock, into a buffer of the load's own). When the slot was loaded by the
      message thread meanwhile, that load holds the newer choice and the lazy one is dropped. A
      lazy load that fails records the choice it tried (failedChoice) and is not tried again until
      one of the slot's cabinet, microphone or position parameters changes.
    - pendingIRLock guards the hand-over: pendingIR and newIRPending. A render swaps its finished
      work buffer with pendingIR under it (so a replaced, never-heard impulse response gives its
      storage back to the next render); the audio thread only tries it. JUCE's convolution takes
      the handed-over buffer by move; the next render allocates a new work buffer, off the audio
      thread.
    - The values the editor's timer reads (irPeak1, irPeak2, slotGain1, slotGain2, mixWeight1,
      mixWeight2) and the loaded flags are atomics.
    - The export reads exportBuffer through copyExportImpulseResponse, which takes engineLock and
      renders what is owed first, so it always gets the whole impulse response of the newest
      settings.
    - Slot filters, tone filters and effect filters keep their designs in the JUCE filter objects;
      the render runs them through BiquadCascade and plain per-sample sections with the same
      arithmetic, which gives identical results several times faster.
*/
class DSPmain : public juce::Component,
                public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Thread that builds the processor. Registers the 27 parameter listeners and starts the
        worker. */
    DSPmain (juce::AudioProcessorValueTreeState& valueTreeState,
             juce::Array<juce::Array<juce::StringArray>>* positionTokens,
             juce::Array<juce::Array<int>>* microphoneEntryOffsets,
             juce::File* irFolder,
             juce::Array<bool>* cabinetUsesDefaultArchive);

    /** Thread that destroys the processor. Stops the worker. */
    ~DSPmain() override;

    //==============================================================================
    /** Thread that prepares playback, or the audio thread after a block-size change. Outside an
        audio block the engine part is applied before it returns; inside one it is left to the
        worker. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The block step, for a buffer of at most two channels: asks for the lazy slot loads, hands
        a finished impulse response over and convolves. Audio thread; never waits, never
        allocates. */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** The listener of the 27 engine parameters: marks the parameter as owed for the worker,
        which maps its current value and renders. Any thread; never waits, never renders. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** The lazy first load of a slot (1 or 2) from its current cabinet, microphone and position
        parameters, as the worker makes it when a block asked for it. Does nothing when the slot is
        loaded, or when its last lazy load failed and none of those parameters changed since. Any
        thread but the audio thread. */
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

    /** Waits until the worker has done everything owed when the call was made (renders, lazy
        loads, preparations). False when that took longer than the time-out. Any thread but the
        audio thread and the worker. */
    bool waitForIdle (int timeoutMs = 10000);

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

    /** Lets go of engineLock after honouring every owed change. */
    void releaseEngine();

    /** Everything owed, as the worker does it: the asked-for lazy loads, then the owed
        preparation and parameter changes. Any thread but the audio thread. */
    void doOwedWork();

    /** Wakes the worker at once; on the audio thread it is left to the worker's poll. */
    void wakeWorker();

    /** A slot's cabinet, microphone and position parameters as the load reads them (truncated),
        in the order of slotParameters. */
    struct SlotChoice
    {
        int values[5] {};

        /** All five packed into one value, to tell one choice from another. */
        juce::int64 key() const noexcept;
    };

    SlotChoice readSlotChoice (int slot) const noexcept;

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

    // Lazy loads: raised by the blocks while a slot has never been loaded; the key of the slot
    // choice whose lazy load failed last (-1: none).
    std::atomic<bool> loadAsked[2] { { false }, { false } };
    std::atomic<juce::int64> failedChoice[2] { { -1 }, { -1 } };

    std::array<std::atomic<float>*, numEngineParameters> parameterValues {};
    std::atomic<float>* slotParameters[2][5] {};

    //==============================================================================
    /** How often the worker looks at the owed flags when nobody wakes it. */
    static constexpr int workerPollMs = 5;

    juce::WaitableEvent workOwed, passFinished;

    // waitForIdle's hand-shake: a request counts up; each pass of the worker records the count it
    // started from once it has finished.
    std::atomic<juce::uint64> passRequests { 0 }, passesServed { 0 };

    struct Worker : public juce::Thread
    {
        explicit Worker (DSPmain& e) : juce::Thread ("Tarnwick engine worker"), engine (e) {}
        void run() override;
        DSPmain& engine;
    };

    Worker worker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPmain)
};
