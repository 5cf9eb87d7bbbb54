#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/EngineWorker.h"
#include "dsp/SlotLoader.h"
#include "library/IrEntryReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class CiphManager;

//==============================================================================
/** The engine between the parameter tree and the convolution: it keeps the values derived from 27
    parameters, holds the two slot impulse responses, renders the combined stereo impulse response
    whenever a value or a slot changes and hands each finished one to the audio thread's convolution.

    What a slot plays follows its parameters
    ----------------------------------------
    The first audio block asks for both slots; from then on (or from a slot panel's first load) the
    engine loads the entry that a slot's cabinet, microphone and position parameters name
    (SlotLoader, substitutes for what is not installed included) whenever they change, whoever
    changed them: the editor, host automation or a restored state; the entry sits behind the slot's
    offset, which follows its parameter too. An entry that cannot be read or decoded leaves its slot
    silent; the other slot is still heard. A slot panel's loadIR for the entry the slot already holds
    does no work.

    Threads and how they are kept apart
    -----------------------------------
    Changes come at once from the message thread (editor edits, slot loads), host threads
    (automation, state restores) and the audio thread (automation delivered there, the block step).
    The audio thread only reads values, marks work as owed, wakes the worker, tries pendingIRLock,
    takes a finished impulse response and convolves: it never renders, loads, allocates, touches a
    file or waits for a lock. Whether the calling thread is the audio thread is answered by
    AudioBlockScope, which the processor's block sets.

    - The engine's worker (EngineWorker) does everything the audio thread or a host thread owes: it
      brings the slots in line with their parameters, maps owed parameters and renders. It sleeps
      until woken, once per pass however many changes come; a change of values only wakes it while
      the hand-over gate (below) is open, so automation costs no system call per block, and an idle
      engine never wakes.
    - A load reads and decodes its entry outside every lock, as a bounded job of the worker
      (readEntry): only up to a time limit and never past the engine's destruction. A load that
      is not waited for any more leaves its slot silent and drops what it reads.
    - engineLock guards all of the engine's working data: the mapped values, the slot contents and
      buffers, the filters, the render's work buffers and exportBuffer. The worker, calls made on the
      message thread (loadIR, renderIR, the copies) and prepare take it and may wait for it; whoever
      holds it renders at most once before letting go.
    - A parameter change on any thread sets its bit in owedParameters; whoever holds the engine
      next maps every owed parameter from its current value. A render whose inputs (mapped values,
      slot contents, playback rate) equal those of the last one is skipped.
    - The export's copy (copyExportImpulseResponse) loads both slots from their parameters and
      renders on the calling thread when that is owed, so an export never depends on playback.
    - Hand-over: pendingIRLock guards pendingIR and newIRPending; a render swaps its finished work
      buffer with pendingIR under it, and the audio thread only tries it. JUCE's convolution
      cross-fades to every new response on its own loader thread, so the audio thread hands over at
      most one response per cross-fade; until the gate opens again the worker leaves owed renders for
      later (renderDeferred), and the audio thread wakes it when the gate opens. So the newest
      values are the ones rendered and no response is built only to be replaced. Explicit calls
      (loadIR, renderIR, the export copy) render at once.
    - Blocks larger than the prepared size run through the convolution as sub-blocks: nothing is
      prepared inside an audio block.
    - JUCE's convolution plans its FFTs on the process's shared FFTW, beside whatever the host and
      other plug-ins plan there: the constructor first has FFTW lock its planner for everyone
      (SharedFftw).
    - The values the editor's timer reads (irPeak1, irPeak2, slotGain1, slotGain2, mixWeight1,
      mixWeight2) and the loaded flags are atomics.
    - Slot filters, tone filters and effect filters keep their designs in the JUCE filter objects;
      the render runs them through BiquadCascade and plain per-sample sections with the same
      arithmetic, which gives identical results several times faster.
*/
class DSPmain : public juce::Component,
                public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Thread that builds the processor. Registers the parameter listeners and starts the worker;
        loads nothing. The archive identities, when given, are those the catalogue scan recorded:
        a load then reads only the very archive the scan walked. */
    DSPmain (juce::AudioProcessorValueTreeState& valueTreeState,
             juce::Array<juce::Array<juce::StringArray>>* positionTokens,
             juce::Array<juce::Array<int>>* microphoneEntryOffsets,
             juce::File* irFolder,
             juce::Array<bool>* cabinetUsesDefaultArchive,
             const juce::Array<SafeFile::Identity>* archiveIdentities = nullptr);

    /** Thread that destroys the processor. Stops the worker; a load in progress is not waited for
        (it finishes alone), so this returns in bounded time whatever the archives do. */
    ~DSPmain() override;

    //==============================================================================
    /** Thread that prepares playback, never inside an audio block (hosts never prepare while a
        block runs). Applies the playback settings before it returns; renders nothing. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The block step, for a buffer of at most two channels and any number of samples: asks for the
        slots, hands a finished impulse response over and convolves, in sub-blocks of at most the
        prepared size. Audio thread; never waits, never allocates. */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** For offline rendering only (a host that does not play the blocks as they come, as in an
        export), before the block step: asks for the slots as a first block does and waits until the
        worker has done everything owed; the very first response goes into the convolution at once,
        without JUCE's background loading. So what each block plays follows from the parameters and
        the audio alone, never from the worker's timing, and an export sounds the same every time.
        The processing thread, outside an audio block; waits and may allocate. */
    void catchUpBeforeOfflineBlock();

    /** The listener of the 27 engine parameters and of the slots' cabinet, microphone and position
        parameters: marks the change as owed and wakes the worker. Any thread; never waits, never
        renders. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Brings a slot (1 or 2) in line with its parameters: when they name an entry (substitutes for
        what is not installed included) other than the one the slot holds, reads it and puts it into
        the slot, or silences the slot when it cannot be read; then renders if that is due. Any
        thread but the audio thread. */
    void loadSlot (int slot);

    /** Loads the entry of the cabinet, microphone and position into a slot ("1" for slot 1, any
        other text for slot 2) and renders. Does nothing for an entry the library does not hold, or
        for the entry the slot already holds at its offset. Message thread: waits for a render in
        progress. */
    void loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionId, const juce::String& slotText);

    /** Renders the combined impulse response from the slots and the current values and publishes
        it for the audio thread. Any thread but the audio thread: waits for the engine. */
    void renderIR();

    //==============================================================================
    /** Copies the left channel of the combined impulse response that the parameters name, before
        its final scale, into the buffer (one channel of irLength samples).

        The export asks for it whenever a person picks a target, also before any block has played
        (a standalone program without an audio device, a host before playback) and while the
        worker is still loading a change: so both slots are first brought in line with their
        parameters here, on the calling thread (reading and decoding what they lack, as the worker
        would), and what is owed is rendered before the copy. False only when nothing can be
        rendered: the library holds no entry for either slot.

        Message thread (any thread but the audio thread): reads the library and waits for the
        engine. The audio thread is not held up: it only ever tries the hand-over. */
    bool copyExportImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies the impulse response waiting for the audio thread. False when none is pending. Any
        thread but the audio thread. */
    bool copyPendingImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies a slot's impulse response (slot 1 or 2; one channel of irLength samples). Message
        thread: waits for a render in progress. */
    void copySlotBuffer (int slot, juce::AudioBuffer<float>& destination);

    /** True while a rendered impulse response waits for the audio thread. Any thread. */
    bool isImpulseResponsePending();

    /** True while anything is owed: a change not yet looked at, a render left for the next
        hand-over, or a response waiting for the audio thread. Any thread. */
    bool hasWorkOwed();

    /** Waits until the worker has done everything owed when the call was made (slot loads, mapping,
        the render unless it waits for the next hand-over). False when that took longer than the
        time-out. Any thread but the audio thread and the worker. */
    bool waitForIdle (int timeoutMs = 10000);

    /** How many passes the worker has run. Any thread. */
    juce::uint64 getNumWorkerPasses() const noexcept { return worker.getNumPassesRun(); }

    //==============================================================================
    /** How a load reads the entry it has located: IrEntryReader::readAt unless replaced. The
        reading runs as a bounded job of the worker (EngineWorker::runBounded), so it must own
        everything it touches. */
    using EntryReading = std::function<IrEntryReader::Result (const IrEntryReader::Location&, juce::AudioBuffer<float>&, int maxSamples)>;

    /** Replaces how loads read entries; tests make loads slow or stuck with it. Any thread; loads
        that have started keep the reading they began with. */
    void setEntryReading (EntryReading reading);

    /** The longest a load waits for its entry; a load that takes longer leaves its slot silent, as
        an entry that cannot be read does, and what it reads later is dropped. Any thread. */
    void setLoadTimeLimit (int milliseconds);

    static constexpr int defaultLoadTimeLimitMs = 10000;

    //==============================================================================
    /** Guards pendingIR and newIRPending. The audio thread only tries it. */
    juce::SpinLock pendingIRLock;

    /** Any thread. True once the slot has held a decoded entry; never false again. */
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

    /** What a slot holds: the entry last put into it, its decoded audio from sample 0, and the
        offset at which that audio sits in the slot buffer. */
    struct SlotContent
    {
        enum class State
        {
            empty,          // nothing was put into the slot yet
            playing,        // audio holds the entry
            silent,         // the entry could not be read or decoded
            notInstalled    // the library holds nothing for the entry the parameters name
        };

        SlotEntry entry;
        State state = State::empty;
        juce::AudioBuffer<float> audio;
        int placedOffset = -1;

        /** The slot holds what its entry gives: the entry's audio, or silence. */
        bool holds (const SlotEntry& e) const noexcept { return state != State::empty && entry == e; }
    };

    // The per-slot fields, reached by slot number so that the two slots share one code path.
    struct SlotFields
    {
        juce::AudioBuffer<float>& buffer;
        juce::AudioBuffer<float>& copy;
        SlotContent& content;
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

    // Indices into the engine parameter table, in listener order, then the owed bits of the two
    // slots' choices (cabinet, microphone, position).
    enum EngineParameter
    {
        offset1, offset2, volume1, volume2, pan1, pan2, bypass1, bypass2, mix,
        lowcut1, lowcut2, highcut1, highcut2, phase1, phase2, swap1, swap2,
        easySlider1, easySlider2, bass, mid, treble, freq, gain, listen, wowfx, magic,
        numEngineParameters,
        slotChoice1 = numEngineParameters, slotChoice2
    };

    static const std::array<const char*, numEngineParameters>& engineParameterIds();

    static constexpr juce::uint32 slotChoiceBit (int slot) noexcept { return 1u << (slot == 1 ? slotChoice1 : slotChoice2); }

    /** Every value a render depends on besides the slot buffers: a render whose inputs equal the
        last render's gives the same response and is skipped. */
    struct RenderInputs
    {
        double sampleRate = 0.0;
        int offsetSamples[2] {};
        float volumeGain[2] {}, panPosition[2] {}, lowCut[2] {}, highCut[2] {}, polarity[2] {};
        float slotGain[2] {}, mixWeight[2] {};
        bool easyMode[2] {};
        int easySliderPosition[2] {};
        float bassGain = 0.0f, midGain = 0.0f, trebleGain = 0.0f, sweepGain = 0.0f;
        double sweepFrequency = 0.0;
        bool listenOn = false, effectModeChanged = false;
        int effectMode = 0;
        juce::uint64 slotGeneration = 0;

        bool operator== (const RenderInputs&) const noexcept;
    };

    //==============================================================================
    // Everything below runs with engineLock held.
    void mapParameter (int index);
    void applyEffectModeRule();
    void applyPreparation (const juce::dsp::ProcessSpec& spec);
    void applyOwedChanges();
    void applyOwedChanges (juce::uint32 owed);
    /** Maps the owed engine parameters and leaves the owed slot choices for the worker. */
    void applyOwedParameterChanges();
    /** Puts an entry into a slot: its decoded audio, silence for an entry that could not be read or
        decoded, or silence as not installed when there is no result. */
    void commitSlot (int slot, const SlotEntry&, std::optional<IrEntryReader::Result>, juce::AudioBuffer<float>& decoded);
    void placeSlot (int slot);
    void placeMovedSlots();
    /** Both slots have been given what their entries hold, and at least one of them is in the
        library: with nothing installed at all the engine stays out of the way. */
    bool bothSlotsReady() const noexcept;
    RenderInputs currentRenderInputs() const noexcept;

    /** The worker's render: once both slots are ready, and only when the inputs changed and the
        audio thread can take the response at its next block; otherwise it is left for later. */
    void renderIfDue();

    /** A render now, whatever the hand-over gate says (once both slots are ready). */
    void renderLocked();
    void publish();
    void takeRenderStorage();
    void resetEffectStates();

    /** Lets go of engineLock, and wakes the worker when a change came in meanwhile. */
    void releaseEngine();

    /** One pass of the worker: the slots in line with their parameters, then the owed mapping and
        at most one render. */
    void doOwedWork();

    /** Loads the slot's wanted entry when it differs from what the slot holds; no render. True
        when the slot's content changed. Any thread but the audio thread; takes engineLock. */
    bool syncSlotWithParameters (int slot);

    /** Reads and decodes the located entry as a bounded job of the worker: unavailable when the
        time limit passed or the engine is going away first. Any thread but the audio thread. */
    IrEntryReader::Result readEntry (const IrEntryReader::Location& location, juce::AudioBuffer<float>& decoded);

    /** Marks owed bits and wakes the worker when it can do something about them. Any thread;
        real-time safe. */
    void markOwed (juce::uint32 bits) noexcept;

    /** The first block's request for both slots, made once. Any thread; real-time safe. */
    void askForSlotsOnce() noexcept;
    void wakeWorkerIfItCanProceed() noexcept;

    float readValue (int index) const noexcept;
    int readInt (int index) const noexcept;
    bool readSwitch (int index) const noexcept;
    SlotFields slotFields (int slot) noexcept;
    IrEntryReader entryReader() const;

    /** A new convolution for the partitioning that suits the block size, holding the last
        rendered response. Thread that prepares, with engineLock held. */
    void rebuildConvolutionFor (int maximumBlockSize);

    /** Gives a finished response to a convolution; the convolution keeps the buffer's storage. */
    void loadResponseInto (juce::dsp::Convolution& target, juce::AudioBuffer<float>&& response) const;

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::Array<juce::Array<juce::StringArray>>* positionTokens;
    juce::Array<juce::Array<int>>* microphoneEntryOffsets;
    juce::File* irFolder;
    juce::Array<bool>* cabinetUsesDefaultArchive;
    const juce::Array<SafeFile::Identity>* archiveIdentities;

    double sampleRate = 44100.0;
    juce::uint32 maximumBlockSize = 512;
    juce::uint32 numChannels = 1;

    juce::AudioBuffer<float> slotBuffer1, slotBuffer2;

    // The loader thread that JUCE's convolution builds its engines on; it outlives every
    // convolution made with it.
    juce::dsp::ConvolutionMessageQueue convolutionQueue;
    std::unique_ptr<juce::dsp::Convolution> convolution;
    int convolutionHeadSize = -1;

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
    // Written under pendingIRLock; atomic so that the wake-up test can read it without the lock.
    std::atomic<bool> newIRPending { false };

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
    // swapped with pendingIR when it is published; and a copy of the last published response, for
    // a convolution that has to be built anew.
    juce::AudioBuffer<float> slotCopy1, slotCopy2, renderBuffer, lastPublishedIR;
    bool anythingPublished = false;

    // True once the convolution has been given a response (a hand-over, or a rebuild that carried
    // the last one). Processing thread and prepare only, which hosts never run at once.
    std::atomic<bool> convolutionHasResponse { false };
    juce::dsp::ProcessSpec convolutionSpec { 44100.0, 512, 2 };

    // Set by the first prepare; until then the mapped values are the initial ones.
    bool preparedOnce = false;

    SlotContent slotContent1, slotContent2;
    juce::uint64 slotGeneration = 0;
    RenderInputs renderedInputs;
    bool renderedOnce = false;

    //==============================================================================
    juce::CriticalSection engineLock;
    std::atomic<juce::uint32> owedParameters { 0 };

    // A slot follows its parameters once a block or a slot panel asked for it.
    std::atomic<bool> slotWanted[2] { { false }, { false } };
    std::atomic<bool> blockAskedForSlots { false };

    // The hand-over gate, kept by the audio thread: closed by a hand-over until JUCE's cross-fade
    // to it has had time to run, open again after that many samples or a new preparation.
    std::atomic<bool> handOverOpen { true };
    std::atomic<bool> renderDeferred { false };
    std::atomic<bool> workerWakePending { false };
    std::atomic<juce::int64> samplesSinceHandOver { 0 };
    std::atomic<int> crossFadeSamples { 2400 };
    std::atomic<int> preparedBlockSize { 512 };

    std::array<std::atomic<float>*, numEngineParameters> parameterValues {};
    juce::StringArray slotChoiceIds[2];

    std::unique_ptr<SlotLoader> slotLoader;

    juce::CriticalSection entryReadingLock;
    EntryReading entryReading { IrEntryReader::readAt };
    std::atomic<int> loadTimeLimitMs { defaultLoadTimeLimitMs };
    EngineWorker worker { [this] { doOwedWork(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPmain)
};
