#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>

//==============================================================================
/** What the engine owes, and how each finished impulse response reaches the convolution.

    Owed work
    ---------
    A change on any thread marks its bit owed (markOwed); whoever holds the engine next takes the
    bits (takeOwed) and maps what they name. Some bits let the worker go at once (the slot
    choices: a load is always worth starting). The others wake it only while the hand-over gate
    is open, no response waits and the host is not rendering offline, since the worker could only
    map them and leave the render for later, and waking it for every change of an automated
    parameter would cost a system call per block. One wake-up is enough until the next pass
    starts.

    The gate
    --------
    JUCE's convolution cross-fades to every new response over 50 ms. The audio thread hands over at
    most one response per cross-fade: a hand-over closes the gate until that many samples have
    played; until it opens again renders are left for later (deferRender), and the block that
    opens it wakes the worker. So the newest values are the ones rendered and no response is built
    only to be replaced.

    Publishing
    ----------
    A render writes into workBuffer() and publishes it: under pendingIRLock it swaps with the
    pending response, which the audio thread only ever tries to take. The convolution keeps the
    storage it is given; the next render then gets a new work buffer.

    Offline rendering
    -----------------
    A host rendering offline (an export) gets the same audio every time. Before each block the
    processing thread steps the gate for the block (beginOfflineBlock), has the engine render
    whatever is due, and hands the response over (handOverOffline), waiting until JUCE's loader
    thread has built it; so the cross-fade starts at that very block, however fast the threads
    were. The very first response goes in without a cross-fade, as if it had been there from the
    start. Meanwhile the worker renders nothing on its own. A block that comes without this step
    is a real-time one again.

    JUCE's convolution plans its FFTs on the process's shared FFTW, beside whatever the host and
    other plug-ins plan there: the constructor first has FFTW lock its planner for everyone
    (SharedFftw).
*/
class ResponseHandOver
{
public:
    using Bits = juce::uint32;

    /** Bits in immediateBits wake the worker whatever the gate says; wakeWorker asks it for a pass
        and must be real-time safe. */
    ResponseHandOver (Bits immediateBits, std::function<void()> wakeWorker);
    ~ResponseHandOver();

    //==============================================================================
    /** Marks bits owed and wakes the worker when it can do something about them. Any thread;
        real-time safe. */
    void markOwed (Bits bits) noexcept;

    /** Takes every owed bit except those in keep, which stay owed. Any thread. */
    Bits takeOwed (Bits keep = 0) noexcept;

    /** Wakes the worker if what is owed lets it proceed. Any thread; real-time safe. */
    void wakeWorkerIfItCanProceed() noexcept;

    /** The worker, as a pass starts: whatever is owed from here on asks for another pass. */
    void passStarting() noexcept;

    /** True when a render now would be handed over at the next real-time block: the gate is open,
        no response waits and the host is not rendering offline. Any thread. */
    bool mayRenderNow() noexcept;

    /** Leaves a due render for when the gate opens. Any thread. */
    void deferRender() noexcept;

    /** The offline step has rendered whatever was due: nothing is left for later. Processing
        thread, holding the engine. */
    void renderCaughtUp() noexcept;

    /** True while anything is owed: a change not yet taken, a render left for later, or a
        response waiting for the audio thread. Any thread. */
    bool hasWorkOwed();

    //==============================================================================
    /** The buffer the next render writes into: two channels of the response's length. Thread
        holding the engine. */
    juce::AudioBuffer<float>& workBuffer();

    /** Publishes the work buffer as the response for the audio thread to take. Thread holding the
        engine. */
    void publish();

    /** Copies the response waiting for the audio thread; false when none waits. Any thread but
        the audio thread. */
    bool copyPending (juce::AudioBuffer<float>& destination);

    /** True while a published response waits for the audio thread. Any thread. */
    bool isPending();

    /** Copies the response published last, whether it still waits or plays; false when none was.
        Thread holding the engine. */
    bool copyLastPublished (juce::AudioBuffer<float>& destination) const;

    //==============================================================================
    /** Prepares the convolution for the playback settings with the last published response in
        place, so that the first block plays it in full; nothing waits any more and the gate is
        open. With nothing published yet, the convolution plays silence until the first response
        when silentUntilFirstResponse is set, and passes its input through otherwise. Thread that
        prepares, holding the engine. */
    void prepare (const juce::dsp::ProcessSpec& spec, bool silentUntilFirstResponse);

    /** Steps the gate for an offline block of this many samples; true when a response may be
        handed over at it. Processing thread, before the block. */
    bool beginOfflineBlock (int numSamples);

    /** Hands a waiting response over at the coming offline block, built before this returns.
        Processing thread, before the block; may wait and allocate. */
    void handOverOffline();

    /** The block step: hands a finished response over when the gate lets it (unless the offline
        step did so) and convolves the buffer in sub-blocks of at most the prepared size. Audio
        thread; never waits, never allocates. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Guards the waiting response; the audio thread only tries it. */
    juce::SpinLock pendingIRLock;

private:
    void loadInto (juce::dsp::Convolution&, juce::AudioBuffer<float>&& response) const;
    void stepGate (int numSamples) noexcept;
    /** A new convolution when the block size asks for another partitioning than the one in use. */
    void useConvolutionFor (int maximumBlockSize);
    /** After a hand-over: closed until JUCE's cross-fade to it has had time to run. */
    void closeGate() noexcept;
    void takeEverythingLoadedSoFar();

    const Bits immediateBits;
    std::function<void()> wakeWorker;

    std::atomic<Bits> owed { 0 };
    std::atomic<bool> renderDeferred { false }, workerWakePending { false };

    juce::AudioBuffer<float> work, pendingIR, lastPublishedIR;
    // Written under pendingIRLock; atomic so that the wake-up rule can read it without the lock.
    std::atomic<bool> newIRPending { false };
    bool anythingPublished = false;

    // JUCE's loader thread, on which every convolution made with it builds its engines; it outlives
    // them all. The flusher shares it only to run what waits in it on the calling thread.
    juce::dsp::ConvolutionMessageQueue loaderQueue;
    std::unique_ptr<juce::dsp::Convolution> convolution, flusher;
    int convolutionHeadSize = -1;
    juce::dsp::ProcessSpec convolutionSpec { 44100.0, 512, 2 };

    // The gate and the convolution's state, kept by the processing thread and by prepare, which
    // hosts never run at once (atomic all the same, since they may be different threads). The gate
    // is closed by a hand-over until JUCE's cross-fade to it has had time to run, and open again
    // after that many samples or a new preparation.
    std::atomic<bool> gateOpen { true }, offline { false }, offlineStepTaken { false };
    std::atomic<bool> convolutionHasResponse { false };
    std::atomic<juce::int64> samplesSinceHandOver { 0 };
    std::atomic<int> crossFadeSamples { 2400 }, preparedBlockSize { 512 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResponseHandOver)
};
