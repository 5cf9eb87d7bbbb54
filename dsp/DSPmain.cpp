#include "dsp/DSPmain.h"
#include "dsp/AudioBlockScope.h"
#include "dsp/ConvolutionPartition.h"
#include "library/CiphManager.h"
#include "dsp/EngineCurves.h"
#include "dsp/ParameterIds.h"
#include "dsp/SharedFftw.h"
#include "library/PositionId.h"

namespace
{
    // JUCE's convolution cross-fades from one response to the next over this time.
    constexpr double crossFadeSeconds = 0.05;
    // A flat design: a peak of gain factor 1 passes the signal unchanged.
    std::array<float, 6> flatDesign (double sampleRate, float frequency)
    {
        return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, frequency, 1.0f, 1.0f);
    }
}

//==============================================================================
const std::array<const char*, DSPmain::numEngineParameters>& DSPmain::engineParameterIds()
{
    // The listener order.
    static const std::array<const char*, numEngineParameters> ids {
        "offset1", "offset2", "volume1", "volume2", "pan1", "pan2", "bypass1", "bypass2", "mix",
        "lowcut1", "lowcut2", "highcut1", "highcut2", "phase1", "phase2", "swap1", "swap2",
        "easySlider1", "easySlider2", "bass", "mid", "treble", "freq", "gain", "listen", "wowfx", "magic"
    };

    return ids;
}

DSPmain::DSPmain (juce::AudioProcessorValueTreeState& tree,
                  juce::Array<juce::Array<juce::StringArray>>* tokens,
                  juce::Array<juce::Array<int>>* entryOffsets,
                  juce::File* folder,
                  juce::Array<bool>* usesDefaultArchive,
                  const juce::Array<SafeFile::Identity>* identities)
    : valueTreeState (tree),
      positionTokens (tokens),
      microphoneEntryOffsets (entryOffsets),
      irFolder (folder),
      cabinetUsesDefaultArchive (usesDefaultArchive),
      archiveIdentities (identities)
{
    // Before this engine's convolution plans its first FFTs (the preparation does), so that a host
    // planning on the same FFTW cannot corrupt the planner under them.
    SharedFftw::makePlannerThreadSafe();

    ciphManager = std::make_unique<CiphManager>();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        parameterValues[(size_t) i] = valueTreeState.getRawParameterValue (engineParameterIds()[(size_t) i]);
        jassert (parameterValues[(size_t) i] != nullptr);
    }

    slotLoader = std::make_unique<SlotLoader> (valueTreeState, entryReader());

    for (int slot = 1; slot <= 2; ++slot)
        slotChoiceIds[slot - 1] = SlotLoader::choiceParameterIds (slot);

    // Every buffer a render touches is allocated here once, and every filter gets a second-order
    // design before it is prepared, so that a render only allocates a new work buffer after a
    // hand-over.
    for (auto* buffer : { &slotBuffer1, &slotBuffer2, &slotCopy1, &slotCopy2 })
        buffer->setSize (1, irLength);

    for (auto* buffer : { &slotBuffer1, &slotBuffer2 })
        buffer->clear();

    exportBuffer.setSize (1, irLength);
    exportBuffer.clear();

    for (auto* buffer : { &renderBuffer, &pendingIR, &lastPublishedIR })
        buffer->setSize (2, irLength);

    for (auto* content : { &slotContent1, &slotContent2 })
        content->audio.setSize (1, irLength);

    rebuildConvolutionFor ((int) maximumBlockSize);

    for (int slot = 1; slot <= 2; ++slot)
    {
        auto fields = slotFields (slot);
        *fields.filters.get<0>().state = flatDesign (sampleRate, 1000.0f);
        *fields.filters.get<1>().state = flatDesign (sampleRate, 1000.0f);
        fields.volumeGain.setGainLinear (0.0f);
        fields.volumeGain.setRampDurationSeconds (0.0);
    }

    *toneFilters.get<0>().state = flatDesign (sampleRate, 120.0f);
    *toneFilters.get<1>().state = flatDesign (sampleRate, 950.0f);
    *toneFilters.get<2>().state = flatDesign (sampleRate, 4000.0f);
    *toneFilters.get<3>().state = flatDesign (sampleRate, 3000.0f);

    const float effectFlatFrequencies[] = { 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f };
    effectFilters.get<0>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[0]));
    effectFilters.get<1>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[1]));
    effectFilters.get<2>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[2]));
    effectFilters.get<3>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[3]));
    effectFilters.get<4>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[4]));
    effectFilters.get<5>().coefficients = new juce::dsp::IIR::Coefficients<float> (flatDesign (sampleRate, effectFlatFrequencies[5]));

    exportGain.setGainLinear (0.0f);
    exportGain.setRampDurationSeconds (0.0);

    // A render before the first prepare (the editor can load both slots before playback) needs
    // prepared filters: they get the default playback settings here, without reading any
    // parameter, so the initial values hold until the first prepare as before.
    volumeGain1.prepare (monoSpec);
    volumeGain2.prepare (monoSpec);
    slotFilters1.prepare (monoSpec);
    slotFilters2.prepare (monoSpec);
    toneFilters.prepare (stereoSpec);
    effectFilters.reset();
    exportGain.prepare (monoSpec);

    for (const auto* id : engineParameterIds())
        valueTreeState.addParameterListener (id, this);

    for (const auto& ids : slotChoiceIds)
        for (const auto& id : ids)
            valueTreeState.addParameterListener (id, this);

    worker.start();
}

DSPmain::~DSPmain()
{
    for (const auto* id : engineParameterIds())
        valueTreeState.removeParameterListener (id, this);

    for (const auto& ids : slotChoiceIds)
        for (const auto& id : ids)
            valueTreeState.removeParameterListener (id, this);

    worker.stop();

    // A render still running on another thread must finish before the members go.
    const juce::ScopedLock sl (engineLock);
}

//==============================================================================
DSPmain::SlotFields DSPmain::slotFields (int slot) noexcept
{
    if (slot == 1)
        return { slotBuffer1, slotCopy1, slotContent1, volumeGain1, slotFilters1, offsetSamples1, panPosition1,
                 lowCutFrequency1, highCutFrequency1, polarity1, easyMode1, easySliderPosition1,
                 slotGain1, mixWeight1, irPeak1, slot1Loaded };

    return { slotBuffer2, slotCopy2, slotContent2, volumeGain2, slotFilters2, offsetSamples2, panPosition2,
             lowCutFrequency2, highCutFrequency2, polarity2, easyMode2, easySliderPosition2,
             slotGain2, mixWeight2, irPeak2, slot2Loaded };
}

float DSPmain::readValue (int index) const noexcept { return parameterValues[(size_t) index]->load(); }
int DSPmain::readInt (int index) const noexcept     { return (int) readValue (index); }
bool DSPmain::readSwitch (int index) const noexcept { return readValue (index) != 0.0f; }

IrEntryReader DSPmain::entryReader() const
{
    return { positionTokens, microphoneEntryOffsets, irFolder, cabinetUsesDefaultArchive, ciphManager.get(), archiveIdentities };
}

bool DSPmain::RenderInputs::operator== (const RenderInputs& o) const noexcept
{
    const auto same = [] (const auto& a, const auto& b) { return std::equal (std::begin (a), std::end (a), std::begin (b)); };

    return sampleRate == o.sampleRate && same (offsetSamples, o.offsetSamples) && same (volumeGain, o.volumeGain) && same (panPosition, o.panPosition)
        && same (lowCut, o.lowCut) && same (highCut, o.highCut) && same (polarity, o.polarity)
        && same (slotGain, o.slotGain) && same (mixWeight, o.mixWeight) && same (easyMode, o.easyMode)
        && same (easySliderPosition, o.easySliderPosition) && bassGain == o.bassGain && midGain == o.midGain
        && trebleGain == o.trebleGain && sweepGain == o.sweepGain && sweepFrequency == o.sweepFrequency
        && listenOn == o.listenOn && effectModeChanged == o.effectModeChanged && effectMode == o.effectMode
        && slotGeneration == o.slotGeneration;
}

DSPmain::RenderInputs DSPmain::currentRenderInputs() const noexcept
{
    RenderInputs inputs;
    inputs.sampleRate = sampleRate;
    inputs.offsetSamples[0] = offsetSamples1;
    inputs.offsetSamples[1] = offsetSamples2;
    inputs.volumeGain[0] = volumeGain1.getGainLinear();
    inputs.volumeGain[1] = volumeGain2.getGainLinear();
    inputs.panPosition[0] = panPosition1;
    inputs.panPosition[1] = panPosition2;
    inputs.lowCut[0] = lowCutFrequency1;
    inputs.lowCut[1] = lowCutFrequency2;
    inputs.highCut[0] = highCutFrequency1;
    inputs.highCut[1] = highCutFrequency2;
    inputs.polarity[0] = polarity1;
    inputs.polarity[1] = polarity2;
    inputs.slotGain[0] = slotGain1.load();
    inputs.slotGain[1] = slotGain2.load();
    inputs.mixWeight[0] = mixWeight1.load();
    inputs.mixWeight[1] = mixWeight2.load();
    inputs.easyMode[0] = easyMode1;
    inputs.easyMode[1] = easyMode2;
    inputs.easySliderPosition[0] = easySliderPosition1;
    inputs.easySliderPosition[1] = easySliderPosition2;
    inputs.bassGain = bassGain;
    inputs.midGain = midGain;
    inputs.trebleGain = trebleGain;
    inputs.sweepGain = sweepGain;
    inputs.sweepFrequency = sweepFrequency;
    inputs.listenOn = listenOn;
    inputs.effectModeChanged = effectModeChanged;
    inputs.effectMode = effectMode;
    inputs.slotGeneration = slotGeneration;
    return inputs;
}

//==============================================================================
void DSPmain::mapParameter (int index)
{
    using namespace EngineCurves;

    switch (index)
    {
        case offset1:     offsetSamples1 = offsetSamples (readInt (index)); break;
        case offset2:     offsetSamples2 = offsetSamples (readInt (index)); break;
        case volume1:     volumeGain1.setGainLinear (slotVolumeGain (readInt (index))); break;
        case volume2:     volumeGain2.setGainLinear (slotVolumeGain (readInt (index))); break;
        case pan1:        panPosition1 = panPosition (readInt (index)); break;
        case pan2:        panPosition2 = panPosition (readInt (index)); break;
        case bypass1:     slotGain1.store (readSwitch (index) ? 0.0f : 1.0f); break;
        case bypass2:     slotGain2.store (readSwitch (index) ? 0.0f : 1.0f); break;
        case mix:
        {
            const auto weight2 = EngineCurves::mixWeight2 (readInt (index));
            mixWeight2.store (weight2);
            mixWeight1.store (1.0f - weight2);
            break;
        }
        case lowcut1:     lowCutFrequency1 = lowCutFrequency (readInt (index)); break;
        case lowcut2:     lowCutFrequency2 = lowCutFrequency (readInt (index)); break;
        case highcut1:    highCutFrequency1 = highCutFrequency (readInt (index)); break;
        case highcut2:    highCutFrequency2 = highCutFrequency (readInt (index)); break;
        case phase1:      polarity1 = polarity (readInt (index)); break;
        case phase2:      polarity2 = polarity (readInt (index)); break;
        case swap1:       easyMode1 = readSwitch (index); break;
        case swap2:       easyMode2 = readSwitch (index); break;
        case easySlider1: easySliderPosition1 = readInt (index); break;
        case easySlider2: easySliderPosition2 = readInt (index); break;
        case bass:        bassGain = toneGainFactor (readInt (index)); break;
        case mid:         midGain = toneGainFactor (readInt (index)); break;
        case treble:      trebleGain = toneGainFactor (readInt (index)); break;
        case freq:        sweepFrequency = EngineCurves::sweepFrequency (readInt (index)); break;
        case gain:        sweepGain = sweepGainFactor (readInt (index)); break;
        case listen:      listenOn = readSwitch (index); break;
        case wowfx:
        case magic:       applyEffectModeRule(); break;
        default:          jassertfalse; break;
    }
}

void DSPmain::applyEffectModeRule()
{
    effectMode = EngineCurves::effectMode (numChannels, readSwitch (wowfx), readSwitch (magic));

    if (effectMode != lastEffectMode)
    {
        lastEffectMode = effectMode;
        effectModeChanged = true;
    }
}

void DSPmain::applyPreparation (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;
    numChannels = spec.numChannels;
    monoSpec = { sampleRate, maximumBlockSize, 1 };
    stereoSpec = { sampleRate, maximumBlockSize, 2 };

    volumeGain1.reset();
    volumeGain1.prepare (monoSpec);
    volumeGain2.reset();
    volumeGain2.prepare (monoSpec);
    slotFilters1.reset();
    slotFilters1.prepare (monoSpec);
    slotFilters2.reset();
    slotFilters2.prepare (monoSpec);
    slotFilterPasses.reset();

    for (auto index : { offset1, offset2, bypass1, bypass2, volume1, volume2, pan1, pan2, mix,
                        lowcut1, lowcut2, highcut1, highcut2, phase1, phase2, swap1, swap2,
                        easySlider1, easySlider2 })
        mapParameter (index);

    toneFilters.reset();
    toneFilters.prepare (stereoSpec);
    toneFilterPasses.reset();
    effectFilters.reset();
    resetEffectStates();

    for (auto index : { bass, mid, treble, freq, gain, listen })
        mapParameter (index);

    applyEffectModeRule();

    exportGain.reset();
    exportGain.prepare (monoSpec);
}

void DSPmain::applyOwedChanges()
{
    applyOwedChanges (owedParameters.exchange (0));
}

void DSPmain::applyOwedChanges (juce::uint32 owed)
{
    for (int i = 0; i < numEngineParameters; ++i)
        if ((owed & (1u << i)) != 0)
            mapParameter (i);
}

void DSPmain::applyOwedParameterChanges()
{
    constexpr auto slotChoices = slotChoiceBit (1) | slotChoiceBit (2);
    applyOwedChanges (owedParameters.fetch_and (slotChoices) & ~slotChoices);
}

void DSPmain::markOwed (juce::uint32 bits) noexcept
{
    owedParameters.fetch_or (bits);
    wakeWorkerIfItCanProceed();
}

void DSPmain::wakeWorkerIfItCanProceed() noexcept
{
    // Slot loads go at once. Values and renders wait while the hand-over gate is closed: the
    // worker could only map them and leave the render for later, and waking it for every change
    // of an automated parameter would cost a system call per block. The audio thread calls this
    // again once the gate opens. One wake-up is enough until the next pass starts.
    const auto owed = owedParameters.load();
    // While a response waits for the audio thread, a render could only be left for later again:
    // the block that takes the response and opens the gate again wakes the worker.
    const auto canProceed = (owed & (slotChoiceBit (1) | slotChoiceBit (2))) != 0
                         || ((owed != 0 || renderDeferred.load()) && handOverOpen.load() && ! newIRPending.load());

    if (canProceed && ! workerWakePending.exchange (true))
        worker.wake();
}

void DSPmain::releaseEngine()
{
    engineLock.exit();

    // A change that came in while the lock was held is the worker's.
    wakeWorkerIfItCanProceed();
}

bool DSPmain::bothSlotsReady() const noexcept
{
    using State = SlotContent::State;
    const auto s1 = slotContent1.state, s2 = slotContent2.state;
    return s1 != State::empty && s2 != State::empty && ! (s1 == State::notInstalled && s2 == State::notInstalled);
}

//==============================================================================
void DSPmain::doOwedWork()
{
    // Whatever is owed from here on asks for another pass.
    workerWakePending.store (false);
    renderDeferred.store (false);
    const auto owed = owedParameters.exchange (0);

    // A slot follows its parameters from the first block that asked for it on, whenever they
    // change. A slot panel's load stays until then.
    for (int slot = 1; slot <= 2; ++slot)
        if ((owed & slotChoiceBit (slot)) != 0 && slotWanted[slot - 1].load())
            syncSlotWithParameters (slot);

    engineLock.enter();
    applyOwedChanges (owed);
    renderIfDue();
    releaseEngine();
}

bool DSPmain::waitForIdle (int timeoutMs)
{
    jassert (! AudioBlockScope::isActive());
    return worker.waitForIdle (timeoutMs);
}

bool DSPmain::hasWorkOwed()
{
    return owedParameters.load() != 0 || renderDeferred.load() || isImpulseResponsePending();
}

//==============================================================================
void DSPmain::loadResponseInto (juce::dsp::Convolution& target, juce::AudioBuffer<float>&& response) const
{
    // A rendered response is stereo, already at its final level and length.
    target.loadImpulseResponse (std::move (response), irSampleRate, juce::dsp::Convolution::Stereo::yes,
                                juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
}

void DSPmain::rebuildConvolutionFor (int blockSize)
{
    const auto headSize = convolutionPartitionFor (blockSize).headSizeInSamples;

    if (convolution != nullptr && headSize == convolutionHeadSize)
        return;

    // A new partitioning needs a new convolution. It gets the response heard so far before it is
    // prepared, so the first block after the preparation already plays through it.
    auto fresh = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { headSize }, convolutionQueue);

    convolutionHasResponse.store (anythingPublished);

    if (anythingPublished)
    {
        juce::AudioBuffer<float> copy;
        copy.makeCopyOf (lastPublishedIR);
        loadResponseInto (*fresh, std::move (copy));
    }

    convolution = std::move (fresh);
    convolutionHeadSize = headSize;
}

void DSPmain::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (! AudioBlockScope::isActive());
    engineLock.enter();

    rebuildConvolutionFor ((int) spec.maximumBlockSize);
    convolution->prepare (spec);
    convolutionSpec = spec;
    preparedOnce = true;

    preparedBlockSize.store ((int) spec.maximumBlockSize);
    crossFadeSamples.store ((int) std::ceil (spec.sampleRate * crossFadeSeconds));
    samplesSinceHandOver.store (0);
    handOverOpen.store (true);

    applyPreparation (spec);

    // A render that waited for the gate can go now.
    releaseEngine();
}

void DSPmain::parameterChanged (const juce::String& parameterID, float)
{
    const auto& ids = engineParameterIds();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        if (parameterID == ids[(size_t) i])
        {
            markOwed (1u << i);
            return;
        }
    }

    for (int slot = 1; slot <= 2; ++slot)
    {
        if (slotChoiceIds[slot - 1].contains (parameterID))
        {
            markOwed (slotChoiceBit (slot));
            return;
        }
    }
}

void DSPmain::renderIR()
{
    engineLock.enter();
    applyOwedChanges();
    renderLocked();
    releaseEngine();
}

//==============================================================================
void DSPmain::askForSlotsOnce() noexcept
{
    // The worker loads the slots; the first block asks for them.
    if (! blockAskedForSlots.load() && ! blockAskedForSlots.exchange (true))
    {
        for (auto& wanted : slotWanted)
            wanted.store (true);

        markOwed (slotChoiceBit (1) | slotChoiceBit (2));
    }
}

void DSPmain::catchUpBeforeOfflineBlock()
{
    jassert (! AudioBlockScope::isActive());
    askForSlotsOnce();
    worker.waitForIdle (10000);

    if (convolutionHasResponse.load())
        return;

    // JUCE's convolution builds a new response on its own thread and starts playing it whenever
    // that is done; the first one is built here instead, so the export starts with it.
    juce::AudioBuffer<float> first;

    {
        const juce::SpinLock::ScopedLockType sl (pendingIRLock);

        if (! newIRPending)
            return;

        first = std::move (pendingIR);
        newIRPending = false;
    }

    loadResponseInto (*convolution, std::move (first));
    convolution->prepare (convolutionSpec);
    convolutionHasResponse.store (true);
}

void DSPmain::processBlock (juce::AudioBuffer<float>& buffer)
{
    askForSlotsOnce();

    const auto numSamples = buffer.getNumSamples();
    const auto since = samplesSinceHandOver.load (std::memory_order_relaxed) + numSamples;
    samplesSinceHandOver.store (since, std::memory_order_relaxed);

    if (! handOverOpen.load() && since >= crossFadeSamples.load (std::memory_order_relaxed))
        handOverOpen.store (true);

    if (handOverOpen.load() && pendingIRLock.tryEnter())
    {
        if (newIRPending)
        {
            // The convolution keeps the storage; the next render takes a new work buffer.
            loadResponseInto (*convolution, std::move (pendingIR));
            newIRPending = false;
            convolutionHasResponse.store (true, std::memory_order_relaxed);
            handOverOpen.store (false);
            samplesSinceHandOver.store (0, std::memory_order_relaxed);
        }

        pendingIRLock.exit();
    }

    // What was left for the gate can go now; the next block hands the render over.
    wakeWorkerIfItCanProceed();

    // The convolution takes at most the prepared block size at a time.
    const auto maxBlock = juce::jmax (1, preparedBlockSize.load (std::memory_order_relaxed));
    juce::dsp::AudioBlock<float> block (buffer);

    for (int start = 0; start < numSamples; start += maxBlock)
    {
        auto part = block.getSubBlock ((size_t) start, (size_t) juce::jmin (maxBlock, numSamples - start));
        convolution->process (juce::dsp::ProcessContextReplacing<float> (part));
    }
}

//==============================================================================
bool DSPmain::syncSlotWithParameters (int slot)
{
    jassert (! AudioBlockScope::isActive());
    const auto wanted = slotLoader->wantedEntry (slot);

    {
        const juce::ScopedLock sl (engineLock);

        if (slotFields (slot).content.holds (wanted))
            return false;
    }

    // Reading and decoding the entry happens outside the lock.
    juce::AudioBuffer<float> decoded;
    const auto location = entryReader().locate (wanted.cabinet, wanted.microphone, wanted.position);
    const auto installed = location.has_value();
    const auto result = installed ? readEntry (*location, decoded) : IrEntryReader::Result::unavailable;

    const juce::ScopedLock sl (engineLock);

    // When the parameters moved on meanwhile, the change that moved them has asked for another
    // pass; a load from the message thread may have brought this very entry already.
    if (slotLoader->wantedEntry (slot) != wanted || slotFields (slot).content.holds (wanted))
        return false;

    commitSlot (slot, wanted, installed ? result : std::optional<IrEntryReader::Result>(), decoded);
    return true;
}

void DSPmain::loadSlot (int slot)
{
    syncSlotWithParameters (slot);

    engineLock.enter();
    applyOwedChanges();
    renderIfDue();
    releaseEngine();
}

void DSPmain::loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionIdText, const juce::String& slotText)
{
    const auto slot = slotText == "1" ? 1 : 2;
    const SlotEntry entry { cabinetIndex, microphoneIndex, positionIdText };

    // A choice the library does not hold changes nothing.
    const auto location = entryReader().locate (cabinetIndex, microphoneIndex, positionIdText);

    if (! location)
        return;

    slotWanted[slot - 1].store (true);

    engineLock.enter();
    applyOwedChanges();

    if (slotFields (slot).content.holds (entry))
    {
        // Already there; only an offset that moved since is applied.
        if (slotFields (slot).content.placedOffset != slotFields (slot).offsetSamples)
            renderLocked();

        releaseEngine();
        return;
    }

    engineLock.exit();

    juce::AudioBuffer<float> decoded;
    const auto result = readEntry (*location, decoded);

    engineLock.enter();
    applyOwedChanges();
    commitSlot (slot, entry, result, decoded);
    renderLocked();
    releaseEngine();
}

IrEntryReader::Result DSPmain::readEntry (const IrEntryReader::Location& location, juce::AudioBuffer<float>& decoded)
{
    // The job owns its reading, the location and what it decodes, so that a job left behind by the
    // time limit or by the engine's destruction touches nothing of the engine or the catalogue.
    struct Outcome
    {
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
        juce::AudioBuffer<float> audio;
    };

    auto outcome = std::make_shared<Outcome>();
    EntryReading reading;

    {
        const juce::ScopedLock sl (entryReadingLock);
        reading = entryReading;
    }

    const auto finished = worker.runBounded ([outcome, reading, location]
                                             {
                                                 outcome->result = reading (location, outcome->audio, irLength);
                                             },
                                             loadTimeLimitMs.load());

    if (! finished)
        return IrEntryReader::Result::unavailable;

    std::swap (decoded, outcome->audio);
    return outcome->result;
}

void DSPmain::setEntryReading (EntryReading reading)
{
    const juce::ScopedLock sl (entryReadingLock);
    entryReading = std::move (reading);
}

void DSPmain::setLoadTimeLimit (int milliseconds)
{
    loadTimeLimitMs.store (juce::jmax (0, milliseconds));
}

void DSPmain::commitSlot (int slot, const SlotEntry& entry, std::optional<IrEntryReader::Result> result,
                          juce::AudioBuffer<float>& decoded)
{
    using State = SlotContent::State;
    auto fields = slotFields (slot);
    auto& content = fields.content;
    content.entry = entry;

    if (! result.has_value())
        content.state = State::notInstalled;
    else if (*result == IrEntryReader::Result::decoded)
        content.state = State::playing;
    else
        content.state = State::silent;

    if (content.state == State::playing)
    {
        std::swap (content.audio, decoded);
        fields.loaded.exchange (true);
    }

    placeSlot (slot);
}

void DSPmain::placeSlot (int slot)
{
    auto fields = slotFields (slot);
    auto& content = fields.content;
    fields.buffer.clear();

    // The offset applies while the entry goes into the slot; an entry that does not fit behind
    // it is cut to the slot buffer.
    if (content.state == SlotContent::State::playing)
    {
        const auto offset = juce::jlimit (0, irLength, fields.offsetSamples);
        const auto count = juce::jmin (irLength - offset, content.audio.getNumSamples());

        if (count > 0)
            fields.buffer.copyFrom (0, offset, content.audio, 0, 0, count);
    }

    content.placedOffset = fields.offsetSamples;
    ++slotGeneration;
}

void DSPmain::placeMovedSlots()
{
    // An offset that moved since the slot's entry was put in moves the entry with it.
    for (int slot = 1; slot <= 2; ++slot)
        if (slotFields (slot).content.placedOffset != slotFields (slot).offsetSamples)
            placeSlot (slot);
}

void DSPmain::renderIfDue()
{
    if (! bothSlotsReady())
        return;

    placeMovedSlots();

    if (renderedOnce && currentRenderInputs() == renderedInputs)
        return;

    // The audio thread takes a new response once JUCE's cross-fade to the last one has run;
    // rendered earlier, it would only be replaced by a newer one.
    if (! handOverOpen.load() || isImpulseResponsePending())
    {
        renderDeferred.store (true);
        return;
    }

    renderLocked();
}

//==============================================================================
void DSPmain::renderLocked()
{
    if (! bothSlotsReady())
        return;

    placeMovedSlots();

    juce::ScopedNoDenormals noDenormals;
    const auto q = (float) filterQ;

    for (int slot = 1; slot <= 2; ++slot)
    {
        auto fields = slotFields (slot);
        fields.copy.copyFrom (0, 0, fields.buffer, 0, 0, irLength);

        if (fields.easyMode)
            fields.copy.applyGain (EngineCurves::easyModeTrim (fields.easySliderPosition));

        juce::dsp::AudioBlock<float> copyBlock (fields.copy);
        fields.volumeGain.process (juce::dsp::ProcessContextReplacing<float> (copyBlock));

        *fields.filters.get<0>().state = Designs::makeHighPass (sampleRate, EngineCurves::designableFrequency (fields.lowCutFrequency, sampleRate), q);
        *fields.filters.get<1>().state = Designs::makeLowPass (sampleRate, EngineCurves::designableFrequency (fields.highCutFrequency, sampleRate), q);
    }

    {
        float* const samples[2] = { slotCopy1.getWritePointer (0), slotCopy2.getWritePointer (0) };
        const Coefficients* const designs[2][2] = { { slotFilters1.get<0>().state.get(), slotFilters1.get<1>().state.get() },
                                                    { slotFilters2.get<0>().state.get(), slotFilters2.get<1>().state.get() } };
        slotFilterPasses.process (samples, designs, irLength);
    }

    irPeak1.store (slotCopy1.getMagnitude (0, 0, irLength));
    irPeak2.store (slotCopy2.getMagnitude (0, 0, irLength));

    takeRenderStorage();

    {
        const auto* one = slotCopy1.getReadPointer (0);
        const auto* two = slotCopy2.getReadPointer (0);
        auto* left = renderBuffer.getWritePointer (0);
        auto* right = renderBuffer.getWritePointer (1);
        const auto gain1 = slotGain1.load(), gain2 = slotGain2.load();
        const auto weight1 = mixWeight1.load(), weight2 = mixWeight2.load();

        for (int i = 0; i < irLength; ++i)
        {
            const auto u = one[i] * gain1 * weight1;
            const auto w = gain2 * two[i] * weight2;
            left[i]  = polarity1 * (u * (2.0f - (panPosition1 + 1.0f))) + polarity2 * (w * (2.0f - (panPosition2 + 1.0f)));
            right[i] = polarity1 * (u * (panPosition1 + 1.0f)) + polarity2 * (w * (panPosition2 + 1.0f));
        }
    }

    const auto designable = [this] (float frequency) { return EngineCurves::designableFrequency (frequency, sampleRate); };

    *toneFilters.get<0>().state = Designs::makePeakFilter (sampleRate, designable (120.0f), 0.7f, bassGain);
    *toneFilters.get<1>().state = Designs::makePeakFilter (sampleRate, designable (950.0f), 0.84f, midGain);
    *toneFilters.get<2>().state = Designs::makePeakFilter (sampleRate, designable (4000.0f), 0.7f, trebleGain);
    *toneFilters.get<3>().state = listenOn
        ? Designs::makeBandPass (sampleRate, designable ((float) sweepFrequency), 25.0f)
        : Designs::makePeakFilter (sampleRate, designable ((float) sweepFrequency), 8.9f, sweepGain);

    {
        float* const samples[2] = { renderBuffer.getWritePointer (0), renderBuffer.getWritePointer (1) };
        const Coefficients* const tone[4] = { toneFilters.get<0>().state.get(), toneFilters.get<1>().state.get(),
                                              toneFilters.get<2>().state.get(), toneFilters.get<3>().state.get() };
        const Coefficients* const designs[2][4] = { { tone[0], tone[1], tone[2], tone[3] }, { tone[0], tone[1], tone[2], tone[3] } };
        toneFilterPasses.process (samples, designs, irLength);
    }

    auto& midFilter    = effectFilters.get<0>();
    auto& sideFilter   = effectFilters.get<1>();
    auto& leftFilter1  = effectFilters.get<2>();
    auto& leftFilter2  = effectFilters.get<3>();
    auto& rightFilter1 = effectFilters.get<4>();
    auto& rightFilter2 = effectFilters.get<5>();

    if (effectModeChanged)
    {
        const auto peak = [&] (float frequency, float q2, float factor) { return Designs::makePeakFilter (sampleRate, designable (frequency), q2, factor); };
        const auto flat = [&] (float frequency) { return flatDesign (sampleRate, designable (frequency)); };

        if (effectMode == 1)
        {
            *midFilter.coefficients    = peak (50.0f, 0.21f, 1.42f);
            *sideFilter.coefficients   = Designs::makeHighPass (sampleRate, designable (112.8f), 0.71f);
            *leftFilter1.coefficients  = peak (304.19f, 0.7f, 0.794f);
            *leftFilter2.coefficients  = peak (6118.3f, 0.6f, 1.4f);
            *rightFilter1.coefficients = peak (304.19f, 0.7f, 0.794f);
            *rightFilter2.coefficients = peak (6118.3f, 0.6f, 1.4f);
        }
        else if (effectMode == 2)
        {
            *midFilter.coefficients    = peak (189.98f, 0.7f, 1.065f);
            *sideFilter.coefficients   = Designs::makeLowShelf (sampleRate, designable (541.1f), 1.6f, 1.32f);
            *leftFilter1.coefficients  = flat (3000.0f);
            *leftFilter2.coefficients  = flat (4000.0f);
            *rightFilter1.coefficients = flat (5000.0f);
            *rightFilter2.coefficients = flat (6000.0f);
        }
        else
        {
            *midFilter.coefficients    = flat (1000.0f);
            *sideFilter.coefficients   = flat (2000.0f);
            *leftFilter1.coefficients  = flat (3000.0f);
            *leftFilter2.coefficients  = flat (4000.0f);
            *rightFilter1.coefficients = flat (5000.0f);
            *rightFilter2.coefficients = flat (6000.0f);
        }

        effectModeChanged = false;
    }

    if (effectMode == 1 || effectMode == 2)
    {
        // The arithmetic of IIR::Filter::processSample, on copies of the designs and states
        // kept in registers for the whole pass.
        float c[numEffectFilters][5], st[numEffectFilters][2];
        const EffectFilter* filters[numEffectFilters] = { &midFilter, &sideFilter, &leftFilter1, &leftFilter2, &rightFilter1, &rightFilter2 };

        for (int f = 0; f < numEffectFilters; ++f)
        {
            jassert (filters[f]->coefficients->getFilterOrder() == 2);
            const auto* raw = filters[f]->coefficients->getRawCoefficients();

            for (int k = 0; k < 5; ++k)
                c[f][k] = raw[k];

            st[f][0] = effectStates[f][0];
            st[f][1] = effectStates[f][1];
        }

        const auto section = [] (const float* k, float* state, float x) noexcept
        {
            const auto y = (k[0] * x) + state[0];
            state[0] = (k[1] * x) - (k[3] * y) + state[1];
            state[1] = (k[2] * x) - (k[4] * y);
            return y;
        };

        auto* left = renderBuffer.getWritePointer (0);
        auto* right = renderBuffer.getWritePointer (1);
        const auto widening = effectMode == 1;

        for (int i = 0; i < irLength; ++i)
        {
            auto l = left[i], r = right[i];

            if (widening)
            {
                l = section (c[3], st[3], section (c[2], st[2], l));
                r = section (c[5], st[5], section (c[4], st[4], r));
            }

            const auto m = section (c[0], st[0], r + l);
            const auto d = section (c[1], st[1], l - r);
            left[i] = (d + m) * 0.5f;
            right[i] = (m - d) * 0.5f;
        }

        for (int f = 0; f < numEffectFilters; ++f)
        {
            effectStates[f][0] = st[f][0];
            effectStates[f][1] = st[f][1];
        }
    }

    exportBuffer.setSize (1, irLength, false, false, true);
    exportBuffer.copyFrom (0, 0, renderBuffer, 0, 0, irLength);
    exportBufferRendered = true;

    renderBuffer.applyGain (0.25f);

    publish();

    renderedInputs = currentRenderInputs();
    renderedOnce = true;
}

void DSPmain::resetEffectStates()
{
    for (auto& state : effectStates)
        state[0] = state[1] = 0.0f;
}

void DSPmain::takeRenderStorage()
{
    // After a hand-over the work buffer is the empty one the convolution left behind.
    if (renderBuffer.getNumChannels() != 2 || renderBuffer.getNumSamples() != irLength)
        renderBuffer.setSize (2, irLength);
}

void DSPmain::publish()
{
    lastPublishedIR.makeCopyOf (renderBuffer, true);
    anythingPublished = true;

    const juce::SpinLock::ScopedLockType sl (pendingIRLock);

    // The replaced buffer, a never-heard impulse response or the empty one a hand-over left,
    // becomes the next render's work buffer.
    std::swap (renderBuffer, pendingIR);
    newIRPending = true;
}

//==============================================================================
bool DSPmain::copyExportImpulseResponse (juce::AudioBuffer<float>& destination)
{
    jassert (! AudioBlockScope::isActive());

    // The entries the parameters name, even before any block asked for them or while the worker
    // has not got to a change yet; a slot that already holds its entry costs a look under the lock.
    for (int slot = 1; slot <= 2; ++slot)
        syncSlotWithParameters (slot);

    engineLock.enter();

    // The newest settings, even when the worker has not got to them yet. A slot choice that changed
    // since is left for the worker. Before the first preparation the engine keeps its initial
    // values (nothing plays yet), but the export wants the parameters' sound: every value is
    // taken from its parameter then.
    applyOwedParameterChanges();

    if (! preparedOnce)
        for (int i = 0; i < numEngineParameters; ++i)
            mapParameter (i);

    if (! renderedOnce || ! (currentRenderInputs() == renderedInputs))
        renderLocked();

    const auto rendered = exportBufferRendered;

    if (rendered)
        destination.makeCopyOf (exportBuffer);

    releaseEngine();
    return rendered;
}

void DSPmain::copySlotBuffer (int slot, juce::AudioBuffer<float>& destination)
{
    engineLock.enter();
    destination.makeCopyOf (slotFields (slot).buffer);
    releaseEngine();
}

bool DSPmain::copyPendingImpulseResponse (juce::AudioBuffer<float>& destination)
{
    const juce::SpinLock::ScopedLockType sl (pendingIRLock);

    if (newIRPending)
        destination.makeCopyOf (pendingIR);

    return newIRPending;
}

bool DSPmain::isImpulseResponsePending()
{
    const juce::SpinLock::ScopedLockType sl (pendingIRLock);
    return newIRPending;
}
