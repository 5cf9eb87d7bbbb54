#pragma once

#include "dsp/EngineWorker.h"
#include "dsp/EntryReads.h"
#include "dsp/ResponseHandOver.h"
#include "dsp/ResponseRender.h"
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
    (ResponseRender) whenever a value or a slot changes and hands each finished one to the audio
    thread's convolution (ResponseHandOver).

    What a slot plays follows its parameters
    ----------------------------------------
    The preparation (or else the first audio block) asks for both slots; from then on the engine
    loads the entry that a slot's cabinet, microphone and position parameters name (SlotLoader,
    substitutes for what is not installed included) whenever they change, whoever changed them:
    the editor, host automation or a restored state; the entry sits behind the slot's
    offset, which follows its parameter too. Changes of a slot's choice and slot panels' loads are
    counted as they come, and a load puts its entry in only when nothing came after it began: the
    last of them decides what the slot holds, so after a change of the parameters, whatever order
    the loads finish in, the slot ends holding the entry they name (and a panel, which loads what it
    shows, follows the parameters too); after a slot panel's load, whatever it did, the worker checks
    the slot against its parameters again. An entry that cannot be read or decoded leaves its slot
    silent; the other slot is still heard. While an entry is being read (a slow, waking or hanging
    disk or share) the slot keeps what it held (silence, after a short grace, when it held nothing
    yet), and takes the entry at the pass after the read ends if its parameters still name it.

    Threads and how they are kept apart
    -----------------------------------
    Changes come at once from the message thread (editor edits, slot loads), host threads
    (automation, state restores) and the audio thread (automation delivered there, the block step).
    The audio thread only reads values, marks work as owed, wakes the worker, tries the hand-over's
    lock, takes a finished impulse response and convolves: it never renders, loads, allocates,
    touches a file or waits for a lock. Whether the calling thread is the audio thread is answered
    by AudioBlockScope, which the processor's block sets.

    - The engine's worker (EngineWorker) does everything the audio thread or a host thread owes: it
      brings the slots in line with their parameters, maps owed parameters and renders. It sleeps
      until woken (ResponseHandOver says when a change is worth a wake-up); an idle engine never
      wakes.
    - A load reads and decodes its entry outside every lock, as a bounded job of the worker, through
      the reads every caller shares (EntryReads): the worker playing in real time never waits for a
      read, and goes on mapping and rendering the other changes and the other slot, each slot with
      one read of its own under way while that read is within its grace; the preparation in real
      time and a slot panel wait up to a short grace, and not for a read that looks hung already;
      a caller that must have the entry (the export's copy, a pass that is waited for) waits up to
      the read's time limit, and not at all for an archive with a read past it. Reads of one
      archive run side by side until one of them looks hung, which then holds the others back,
      and at most EntryReads::maxRunning run at once in the whole process, never past the engine's
      destruction for anyone waiting; a read that is not waited for runs on alone, with the
      plug-in's code kept loaded.
    - A slot that holds nothing yet (an instance's start, a project opened) while its first entry
      is read is silent for the render once the read has had a short grace in real time, or its
      time limit offline, so that the other slot, the tone and the effects play meanwhile; it
      comes in at the pass after the read ends. A slot that held an entry keeps it until the new
      one is read.
    - engineLock guards all of the engine's working data: the mapped values, the slot contents and
      buffers, the render and exportBuffer. The worker, calls made on the message thread (loadIR,
      renderIR, the copies) and prepare take it and may wait for it; whoever holds it renders at
      most once before letting go.
    - A parameter change on any thread marks its bit owed; whoever holds the engine next maps every
      owed parameter from its current value. A render whose inputs (mapped values, slot contents)
      equal those of the last one is skipped; a preparation always renders.
    - The export's copy (copyExportImpulseResponse) loads both slots from their parameters and
      renders on the calling thread when that is owed, so an export never depends on playback; it
      copies nothing unless both slots hold the entries their parameters name.
    - A preparation reads the entries the parameters name (waiting a short while at most in real
      time), renders the response for the new settings and puts it into the convolution before
      the first block: after it the engine plays as a fresh one would, and an instance's first
      block already plays the cabinets. Until a response is rendered the convolution plays
      silence, not the raw input, unless nothing at all is installed for the slots.
    - A host rendering offline has every response handed over at a block that follows from the
      audio and the parameters alone (catchUpBeforeOfflineBlock), so an export sounds the same
      every time, automation included.
    - The values the editor's timer reads (irPeak1, irPeak2, slotGain1, slotGain2, mixWeight1,
      mixWeight2) and the loaded flags are atomics.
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
             const juce::Array<SafeFile::Identity>* archiveIdentities = nullptr,
             const juce::Array<CataloguedCabinet>* cataloguedCabinets = nullptr);

    /** Thread that destroys the processor. Stops the worker; a load in progress is not waited for
        (it finishes alone), so this returns in bounded time whatever the archives do. */
    ~DSPmain() override;

    //==============================================================================
    /** Thread that prepares playback, never inside an audio block (hosts never prepare while a
        block runs). Reads the entries the slots' parameters name (in real time waiting a short
        while at most, offline up to the loads' time limit), applies the playback settings,
        renders the response and puts it in place for the first block, as a fresh engine would
        play it. Discards a response that waited for the audio thread. The spec's channels are
        those of the buffers, outputChannels those the host hears: only two of them have the pan
        and the stereo effects. */
    void prepare (const juce::dsp::ProcessSpec& spec, juce::uint32 outputChannels, bool offline = false);

    /** The block step, for a buffer of at most two channels and any number of samples: asks for the
        slots, hands a finished impulse response over and convolves, in sub-blocks of at most the
        prepared size. Audio thread; never waits, never allocates. */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** For offline rendering only (a host that does not play the blocks as they come, as in an
        export), before the block step of a block of numSamples: asks for the slots as a first
        block does, waits until the worker has done everything owed (a load up to its time limit),
        renders what is due and hands it over at this very block, built before this returns. So
        what each block plays follows from the parameters and the audio alone, never from the
        threads' timing, and an export sounds the same every time. The very first response goes
        in without a cross-fade. The processing thread, outside an audio block; waits and may
        allocate. */
    void catchUpBeforeOfflineBlock (int numSamples);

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

    /** A slot panel's load of the entry it shows: the cabinet, microphone and position, into slot 1
        ("1") or slot 2 (any other text), then a render. One the slot holds already costs nothing
        but an offset that moved; one that is read is put in only when no change of the slot's
        choice and no other load came while it was read (the later one decides); a read that
        takes longer than a first read's grace is left to the worker, which puts the entry in when
        the read ends (once the slots follow their parameters: if those name it). Afterwards the
        worker checks the slot against its parameters again. Does nothing for an entry the library
        does not hold. Message thread: waits for a render in progress, and for a read up to a first
        read's grace. */
    void loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionId, const juce::String& slotText);

    /** Renders the combined impulse response from the slots and the current values and publishes
        it for the audio thread. Any thread but the audio thread: waits for the engine. */
    void renderIR();

    //==============================================================================
    /** What the export's copy found. */
    enum class ExportCopy
    {
        copied,             // the destination holds the response
        nothingToExport,    // the library holds no entry for either slot
        entriesNotRead      // an entry the parameters name could not be read in time
    };

    /** Copies the left channel of the combined impulse response that the parameters name, before
        its final scale, into the buffer (one channel of irLength samples).

        The export asks for it whenever a person picks a target, also before any block has played
        (a standalone program without an audio device, a host before playback) and while the
        worker is still loading a change: so both slots are first brought in line with their
        parameters here, on the calling thread (reading and decoding what they lack, as the worker
        would, each read up to its time limit), and what is owed is rendered before the copy.
        Nothing is copied unless both slots hold what their parameters name: an entry whose read
        goes on past its limit, or could not start, gives entriesNotRead.

        Message thread (any thread but the audio thread): reads the library and waits for the
        engine. The audio thread is not held up: it only ever tries the hand-over. */
    ExportCopy copyExportImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies the impulse response waiting for the audio thread. False when none is pending. Any
        thread but the audio thread. */
    bool copyPendingImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies the impulse response rendered last, whether it waits for the audio thread or plays
        already. False when none was rendered. Any thread but the audio thread: waits for a render
        in progress. */
    bool copyRenderedImpulseResponse (juce::AudioBuffer<float>& destination);

    /** Copies a slot's impulse response (slot 1 or 2; one channel of irLength samples). Message
        thread: waits for a render in progress. */
    void copySlotBuffer (int slot, juce::AudioBuffer<float>& destination);

    /** True while a rendered impulse response waits for the audio thread. Any thread. */
    bool isImpulseResponsePending();

    /** True while anything is owed: a change not yet looked at, a render left for the next
        hand-over, or a response waiting for the audio thread. (A load waiting to be tried again
        is not owed work.) Any thread. */
    bool hasWorkOwed();

    /** Waits until the worker has done everything owed when the call was made (slot loads, mapping,
        the render unless it waits for the next hand-over). False when that took longer than the
        time-out. Any thread but the audio thread and the worker. */
    bool waitForIdle (int timeoutMs = 10000);

    /** How many passes the worker has run. Any thread. */
    juce::uint64 getNumWorkerPasses() const noexcept { return worker.getNumPassesRun(); }

    //==============================================================================
    /** How a load reads the entry it has located: IrEntryReader::readAt unless replaced. The
        reading runs as a bounded job of the worker (EntryReads), so it must own everything it
        touches. */
    using EntryReading = std::function<IrEntryReader::Result (const IrEntryReader::Location&, juce::AudioBuffer<float>&, int maxSamples)>;

    /** Replaces how loads read entries; tests make loads slow or stuck with it. Any thread; loads
        that have started keep the reading they began with. */
    void setEntryReading (EntryReading reading);

    /** The longest a load waits for its entry's read; a read that takes longer leaves its slot as
        it was until it ends, and nobody waits for it any more. Any thread. */
    void setLoadTimeLimit (int milliseconds);

    static constexpr int defaultLoadTimeLimitMs = 10000;

    //==============================================================================
    /** Guards the response waiting for the audio thread, which only tries it. */
    juce::SpinLock& pendingIRLock;

    /** Any thread. True once the slot has held a decoded entry; never false again. */
    std::atomic<bool> slot1Loaded { false }, slot2Loaded { false };

    /** Read by the editor's timer without a lock; written by the thread holding the engine. */
    std::atomic<float> irPeak1 { 0.0f }, irPeak2 { 0.0f };
    std::atomic<float> slotGain1 { 1.0f }, slotGain2 { 1.0f };
    std::atomic<float> mixWeight1 { 0.0f }, mixWeight2 { 0.0f };

    /** The gain stage of the impulse-response export, prepared with the playback spec. */
    juce::dsp::Gain<float> exportGain;

    static constexpr int irLength = ResponseRender::irLength;
    static constexpr double irSampleRate = ResponseRender::irSampleRate;

private:
    //==============================================================================
    /** What a slot holds: the entry last put into it, its decoded audio from sample 0, and the
        offset at which that audio sits in the slot buffer. */
    struct SlotContent
    {
        enum class State
        {
            empty,          // nothing was put into the slot yet
            playing,        // audio holds the entry
            silent,         // the entry could not be read or decoded
            notInstalled,   // the library holds nothing for the entry the parameters name
            awaiting        // silent while the slot's first entry is still being read
        };

        SlotEntry entry;
        State state = State::empty;
        juce::AudioBuffer<float> audio;
        int placedOffset = -1;

        /** The slot holds what its entry gives: the entry's audio, or silence. */
        bool holds (const SlotEntry& e) const noexcept
        {
            return state != State::empty && state != State::awaiting && entry == e;
        }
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
    static constexpr juce::uint32 slotChoiceBits = (1u << slotChoice1) | (1u << slotChoice2);

    //==============================================================================
    // Everything below runs with engineLock held.
    void mapParameter (int index);
    void mapAllParameters();
    void applyEffectModeRule();
    void applyPreparation (const juce::dsp::ProcessSpec& spec);
    void applyOwedChanges (juce::uint32 owed);
    /** Maps the owed engine parameters and leaves the owed slot choices for the worker. */
    void mapOwedParameters();
    /** Puts an entry into a slot: its decoded audio, silence for an entry that could not be read or
        decoded, or silence as not installed when there is no result. */
    void commitSlot (int slot, const SlotEntry&, std::optional<IrEntryReader::Result>, juce::AudioBuffer<float>& decoded);
    void placeSlot (int slot);
    void placeMovedSlots();
    /** Both slots have been given what their entries hold, and at least one of them is in the
        library: with nothing installed at all the engine stays out of the way. */
    bool bothSlotsReady() const noexcept;

    /** True when both slots are ready and the render inputs differ from the last render's (the
        slots placed at their offsets first). */
    bool renderIsOwed();

    /** The worker's render: only when it is owed, and the audio thread can take the response at
        its next block; otherwise it is left for later. */
    void renderIfDue();

    /** A render now, whatever the hand-over gate says (once both slots are ready). */
    void renderLocked();

    /** Lets go of engineLock, and wakes the worker when a change came in meanwhile. */
    void releaseEngine();

    //==============================================================================
    /** One pass of the worker: the slots in line with their parameters (and loads due to be tried
        again), then the owed mapping and at most one render. */
    void doOwedWork();

    /** Loads the slot's wanted entry when it differs from what the slot holds, waiting for its read
        at most waitMs; no render. graceServed says whether the caller has waited for the read as
        long as a first read's grace or its time limit, whichever is shorter (by default: when
        waitMs reaches that). True when the slot's content changed. Any thread but the audio
        thread; takes engineLock. */
    bool syncSlotWithParameters (int slot, int waitMs, EntryReads::Patience, std::optional<bool> graceServed = {});

    /** Both slots in line with their parameters, their reads started together and waited for up
        to waitMs from now in all. Any thread but the audio thread. */
    void syncBothSlots (int waitMs, EntryReads::Patience);

    /** A slot panel's load whose read went on: its entry goes into the slot once read, unless a
        change of the slot's choice or another load came after it. The worker, before the slots
        follow their parameters. */
    void finishPanelLoad (int slot, int waitMs);

    /** A read for the slot did not end within its caller's wait: the pass after the end of a read
        looks at the slot again, and one that could not start is tried again after a while too.
        Any thread but the audio thread. */
    void awaitReadEnd (int slot, EntryReads::Status);

    /** Puts a read entry (or silence, or nothing installed) into the slot and lets go of its read
        and of the tries again. Called with engineLock held. */
    void takeEntry (int slot, const SlotEntry&, const std::optional<IrEntryReader::Location>&,
                    std::optional<IrEntryReader::Result>, juce::AudioBuffer<float>& decoded);

    /** The slot's read went on past its caller's wait. Takes engineLock. */
    void noteReadUnderWay (int slot, const IrEntryReader::Location&);

    /** A slot that holds nothing yet and whose entry is not read yet: silent once the read has had
        its grace, or at once when the caller waited for it that long. True when the slot's content
        changed. Takes engineLock. */
    bool silenceWhileFirstEntryIsRead (int slot, const SlotEntry& wanted, bool graceServed);

    /** How long a caller waits for a first read before its slot may be silent without it. */
    int firstReadGraceMs() const noexcept;

    /** The located entry read and decoded through the shared reads, with the current reading and
        time limit, waiting at most waitMs and as the patience allows. Any thread but the audio
        thread. */
    EntryReads::Outcome readEntry (const IrEntryReader::Location& location, int waitMs, EntryReads::Patience,
                                   juce::AudioBuffer<float>& decoded);

    /** Drops the finished reads that neither slot's parameters name. The worker. */
    void forgetUnwantedReads();

    /** A load of the slot whose read could not start is tried again after a delay that doubles
        with every try; a load that finishes ends the tries. Any thread but the audio thread. */
    void tryAgainLater (int slot);
    void stopTryingAgain (int slot) noexcept;
    /** The slot choice bits of the loads due to be tried again now. */
    juce::uint32 takeLoadsDueAgain() noexcept;

    /** The first block's request for both slots, made once. Any thread; real-time safe. */
    void askForSlotsOnce() noexcept;

    float readValue (int index) const noexcept;
    int readInt (int index) const noexcept;
    bool readSwitch (int index) const noexcept;
    std::atomic<bool>& loadedFlag (int slot) noexcept { return slot == 1 ? slot1Loaded : slot2Loaded; }
    IrEntryReader entryReader() const;

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::Array<juce::Array<juce::StringArray>>* positionTokens;
    juce::Array<juce::Array<int>>* microphoneEntryOffsets;
    juce::File* irFolder;
    juce::Array<bool>* cabinetUsesDefaultArchive;
    const juce::Array<SafeFile::Identity>* archiveIdentities;
    const juce::Array<CataloguedCabinet>* cataloguedCabinets;

    std::unique_ptr<CiphManager> ciphManager;
    std::unique_ptr<SlotLoader> slotLoader;

    //==============================================================================
    // Guarded by engineLock.
    juce::CriticalSection engineLock;

    RenderSettings settings;

    // The outputs the host hears, as the preparation gives them; before it, the default layout's
    // two: an instance never prepared (a standalone program without an audio device, a host that
    // has not activated the plug-in yet) renders and exports with the pan and the stereo effects.
    juce::uint32 numOutputChannels = 2;

    // Set by the first prepare; until then the mapped values are the initial ones.
    bool preparedOnce = false;

    juce::AudioBuffer<float> slotBuffers[2];
    SlotContent slotContents[2];
    juce::uint64 slotGeneration = 0;

    ResponseRender renderer;
    RenderSettings renderedSettings;
    juce::uint64 renderedSlotGeneration = 0;
    bool renderedOnce = false;

    juce::AudioBuffer<float> exportBuffer;

    // Per slot, when a sync first found the slot empty and its entry not read yet; 0 for never.
    juce::uint32 firstReadWaitedSince[2] {};

    // Per slot, the entry of its last read that went on past its caller's wait.
    std::optional<IrEntryReader::Location> slotReadUnderWay[2];

    // Per slot, a slot panel's load whose read went on past the panel's wait.
    struct PanelLoad
    {
        SlotEntry entry;
        IrEntryReader::Location location;
        juce::uint64 ticket = 0;
    };

    std::optional<PanelLoad> panelLoadsUnderWay[2];

    //==============================================================================
    std::array<std::atomic<float>*, numEngineParameters> parameterValues {};
    juce::StringArray slotChoiceIds[2];

    // Per slot, how many changes of its choice parameters and slot panel loads have come so far.
    std::atomic<juce::uint64> slotChoiceEvents[2] { { 0 }, { 0 } };

    // The slots follow their parameters once a preparation or a block asked for them.
    std::atomic<bool> slotsFollowParameters { false };

    // The slot choice bits of the slots whose reads went on after a pass or could not start yet:
    // the next pass, which the end of a read asks for, looks at them again.
    std::atomic<juce::uint32> slotsAwaitingReads { 0 };

    // Loads to be tried again: when (the millisecond counter; 0 for none), and the last delay.
    std::atomic<juce::uint32> loadAgainAt[2] { { 0 }, { 0 } };
    std::atomic<int> loadAgainDelayMs[2] { { 0 }, { 0 } };

    juce::CriticalSection entryReadingLock;
    EntryReading entryReading { IrEntryReader::readAt };
    std::atomic<int> loadTimeLimitMs { defaultLoadTimeLimitMs };

    ResponseHandOver handOver { slotChoiceBits, [this] { worker.wake(); } };

    EngineWorker worker { [this] { doOwedWork(); } };
    EntryReads reads { worker, irLength };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPmain)
};
