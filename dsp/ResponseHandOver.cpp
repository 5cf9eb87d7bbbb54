#include "dsp/ResponseHandOver.h"
#include "dsp/ConvolutionPartition.h"
#include "dsp/ResponseRender.h"
#include "dsp/SharedFftw.h"

namespace
{
    // JUCE's convolution cross-fades from one response to the next over this time.
    constexpr double crossFadeSeconds = 0.05;

    constexpr double responseSampleRate = ResponseRender::irSampleRate;
}

ResponseHandOver::ResponseHandOver (Bits immediate, std::function<void()> wake)
    : immediateBits (immediate), wakeWorker (std::move (wake))
{
    // Before any convolution plans its first FFTs (a preparation does), so that a host planning on
    // the same FFTW cannot corrupt the planner under them.
    SharedFftw::makePlannerThreadSafe();

    for (auto* buffer : { &work, &pendingIR, &lastPublishedIR })
        buffer->setSize (2, ResponseRender::irLength);

    useConvolutionFor (preparedBlockSize.load());
    flusher = std::make_unique<juce::dsp::Convolution> (loaderQueue);
}

ResponseHandOver::~ResponseHandOver() = default;

//==============================================================================
void ResponseHandOver::markOwed (Bits bits) noexcept
{
    owed.fetch_or (bits);
    wakeWorkerIfItCanProceed();
}

ResponseHandOver::Bits ResponseHandOver::takeOwed (Bits keep) noexcept
{
    return owed.fetch_and (keep) & ~keep;
}

void ResponseHandOver::wakeWorkerIfItCanProceed() noexcept
{
    const auto o = owed.load();
    const auto canProceed = (o & immediateBits) != 0
                         || ((o != 0 || renderDeferred.load()) && gateOpen.load() && ! newIRPending.load() && ! offline.load());

    if (canProceed && ! workerWakePending.exchange (true))
        wakeWorker();
}

void ResponseHandOver::passStarting() noexcept
{
    workerWakePending.store (false);
    renderDeferred.store (false);
}

bool ResponseHandOver::mayRenderNow() noexcept
{
    return gateOpen.load() && ! isPending() && ! offline.load();
}

void ResponseHandOver::deferRender() noexcept
{
    renderDeferred.store (true);
}

void ResponseHandOver::renderCaughtUp() noexcept
{
    renderDeferred.store (false);
}

bool ResponseHandOver::hasWorkOwed()
{
    return owed.load() != 0 || renderDeferred.load() || isPending();
}

//==============================================================================
juce::AudioBuffer<float>& ResponseHandOver::workBuffer()
{
    // After a hand-over the work buffer is the empty one the convolution left behind.
    if (work.getNumChannels() != 2 || work.getNumSamples() != ResponseRender::irLength)
        work.setSize (2, ResponseRender::irLength);

    return work;
}

void ResponseHandOver::publish()
{
    lastPublishedIR.makeCopyOf (work, true);
    anythingPublished = true;

    const juce::SpinLock::ScopedLockType sl (pendingIRLock);

    // The replaced buffer, a never-heard response or the empty one a hand-over left, becomes the
    // next render's work buffer.
    std::swap (work, pendingIR);
    newIRPending = true;
}

bool ResponseHandOver::copyPending (juce::AudioBuffer<float>& destination)
{
    const juce::SpinLock::ScopedLockType sl (pendingIRLock);

    if (newIRPending)
        destination.makeCopyOf (pendingIR);

    return newIRPending;
}

bool ResponseHandOver::copyLastPublished (juce::AudioBuffer<float>& destination) const
{
    if (anythingPublished)
        destination.makeCopyOf (lastPublishedIR);

    return anythingPublished;
}

bool ResponseHandOver::isPending()
{
    const juce::SpinLock::ScopedLockType sl (pendingIRLock);
    return newIRPending;
}

//==============================================================================
void ResponseHandOver::loadInto (juce::dsp::Convolution& target, juce::AudioBuffer<float>&& response) const
{
    // A rendered response is stereo, already at its final level and length.
    target.loadImpulseResponse (std::move (response), responseSampleRate, juce::dsp::Convolution::Stereo::yes,
                                juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
}

void ResponseHandOver::takeEverythingLoadedSoFar()
{
    // Preparing a convolution first runs, on the calling thread, whatever waits in the loader
    // queue it shares; so every engine asked for so far is built when this returns, and the next
    // block of the convolution that asked for it starts the cross-fade to it.
    // Its own engine, a single sample at the default rate, costs next to nothing to build.
    flusher->prepare ({ 44100.0, 1, 1 });
}

void ResponseHandOver::useConvolutionFor (int maximumBlockSize)
{
    const auto headSize = convolutionPartitionFor (maximumBlockSize).headSizeInSamples;

    if (convolution != nullptr && headSize == convolutionHeadSize)
        return;

    convolution = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { headSize }, loaderQueue);
    convolutionHeadSize = headSize;
}

void ResponseHandOver::prepare (const juce::dsp::ProcessSpec& spec, bool silentUntilFirstResponse)
{
    useConvolutionFor ((int) spec.maximumBlockSize);

    {
        const juce::SpinLock::ScopedLockType sl (pendingIRLock);
        newIRPending = false;
    }

    // The response goes in before the preparation, which builds the engine from it at once: the
    // first block plays it in full, with no cross-fade from whatever played before.
    if (anythingPublished)
    {
        juce::AudioBuffer<float> copy;
        copy.makeCopyOf (lastPublishedIR);
        loadInto (*convolution, std::move (copy));
    }
    else if (silentUntilFirstResponse)
    {
        // A response of one silent sample: the first real one then fades in from silence, not
        // from the raw input. It does not count as a response, so that offline the first real
        // one still goes in without a cross-fade.
        juce::AudioBuffer<float> silence (2, 1);
        silence.clear();
        loadInto (*convolution, std::move (silence));
    }

    convolution->prepare (spec);
    convolutionSpec = spec;
    convolutionHasResponse.store (anythingPublished);

    preparedBlockSize.store ((int) spec.maximumBlockSize);
    crossFadeSamples.store ((int) std::ceil (spec.sampleRate * crossFadeSeconds));
    samplesSinceHandOver.store (0);
    gateOpen.store (true);
    renderDeferred.store (false);
    offlineStepTaken.store (false);
}

//==============================================================================
void ResponseHandOver::closeGate() noexcept
{
    gateOpen.store (false);
    samplesSinceHandOver.store (0, std::memory_order_relaxed);
}

void ResponseHandOver::stepGate (int numSamples) noexcept
{
    const auto since = samplesSinceHandOver.load (std::memory_order_relaxed) + numSamples;
    samplesSinceHandOver.store (since, std::memory_order_relaxed);

    if (! gateOpen.load() && since >= crossFadeSamples.load (std::memory_order_relaxed))
        gateOpen.store (true);
}

bool ResponseHandOver::beginOfflineBlock (int numSamples)
{
    const auto wasOffline = offline.exchange (true);

    // Whatever real-time blocks left to JUCE's loader thread is built now, so that the offline
    // blocks start from where the real-time ones stopped, not from where the loader had got to.
    if (! wasOffline)
        takeEverythingLoadedSoFar();

    stepGate (numSamples);
    offlineStepTaken.store (true);
    return gateOpen.load();
}

void ResponseHandOver::handOverOffline()
{
    juce::AudioBuffer<float> response;

    {
        const juce::SpinLock::ScopedLockType sl (pendingIRLock);

        if (! gateOpen.load() || ! newIRPending)
            return;

        response = std::move (pendingIR);
        newIRPending = false;
    }

    if (! convolutionHasResponse.load())
    {
        // The very first response, as if it had been there from the start.
        loadInto (*convolution, std::move (response));
        convolution->prepare (convolutionSpec);
        convolutionHasResponse.store (true);
        return;
    }

    loadInto (*convolution, std::move (response));
    takeEverythingLoadedSoFar();
    closeGate();
}

void ResponseHandOver::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    if (! offlineStepTaken.exchange (false))
    {
        offline.store (false);
        stepGate (numSamples);

        if (gateOpen.load() && pendingIRLock.tryEnter())
        {
            if (newIRPending)
            {
                // The convolution keeps the storage; the next render takes a new work buffer.
                loadInto (*convolution, std::move (pendingIR));
                newIRPending = false;
                convolutionHasResponse.store (true, std::memory_order_relaxed);
                closeGate();
            }

            pendingIRLock.exit();
        }

        // What was left for the gate can go now; the next block hands the render over.
        wakeWorkerIfItCanProceed();
    }

    // The convolution takes at most the prepared block size at a time.
    const auto maxBlock = juce::jmax (1, preparedBlockSize.load (std::memory_order_relaxed));
    juce::dsp::AudioBlock<float> block (buffer);

    for (int start = 0; start < numSamples; start += maxBlock)
    {
        auto part = block.getSubBlock ((size_t) start, (size_t) juce::jmin (maxBlock, numSamples - start));
        convolution->process (juce::dsp::ProcessContextReplacing<float> (part));
    }
}
