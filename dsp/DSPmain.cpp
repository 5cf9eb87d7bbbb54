#include "dsp/DSPmain.h"
#include "dsp/AudioBlockScope.h"
#include "library/CiphManager.h"
#include "dsp/EngineCurves.h"
#include "dsp/ParameterIds.h"
#include "library/PositionId.h"

namespace
{
    enum SlotParameter { cabinets, microphones, micAimX, micAimZ, micDegree, numSlotParameters };

    constexpr const char* slotParameterStems[numSlotParameters] = {
        ParameterIds::cabinetsStem, ParameterIds::microphonesStem, ParameterIds::micAimXStem,
        ParameterIds::micAimZStem, ParameterIds::micDegreeStem
    };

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
                  juce::Array<bool>* usesDefaultArchive)
    : valueTreeState (tree),
      positionTokens (tokens),
      microphoneEntryOffsets (entryOffsets),
      irFolder (folder),
      cabinetUsesDefaultArchive (usesDefaultArchive)
{
    ciphManager = std::make_unique<CiphManager>();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        parameterValues[(size_t) i] = valueTreeState.getRawParameterValue (engineParameterIds()[(size_t) i]);
        jassert (parameterValues[(size_t) i] != nullptr);
    }

    for (int slot = 1; slot <= 2; ++slot)
        for (int p = 0; p < numSlotParameters; ++p)
            slotParameters[slot - 1][p] = valueTreeState.getRawParameterValue (ParameterIds::slotParameterId (slotParameterStems[p], slot));

    // Every buffer a render touches is allocated here once, and every filter gets a second-order
    // design before it is prepared, so that a render only allocates a new work buffer after a
    // hand-over.
    for (auto* buffer : { &slotBuffer1, &slotBuffer2, &slotCopy1, &slotCopy2 })
        buffer->setSize (1, irLength);

    for (auto* buffer : { &slotBuffer1, &slotBuffer2 })
        buffer->clear();

    exportBuffer.setSize (1, irLength);
    exportBuffer.clear();

    for (auto* buffer : { &renderBuffer, &pendingIR })
        buffer->setSize (2, irLength);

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

    worker.startThread();
}

DSPmain::~DSPmain()
{
    for (const auto* id : engineParameterIds())
        valueTreeState.removeParameterListener (id, this);

    worker.signalThreadShouldExit();
    workOwed.signal();
    worker.stopThread (-1);

    // A render still running on another thread must finish before the members go.
    const juce::ScopedLock sl (engineLock);
}

//==============================================================================
DSPmain::SlotFields DSPmain::slotFields (int slot) noexcept
{
    if (slot == 1)
        return { slotBuffer1, slotCopy1, volumeGain1, slotFilters1, offsetSamples1, panPosition1,
                 lowCutFrequency1, highCutFrequency1, polarity1, easyMode1, easySliderPosition1,
                 slotGain1, mixWeight1, irPeak1, slot1Loaded };

    return { slotBuffer2, slotCopy2, volumeGain2, slotFilters2, offsetSamples2, panPosition2,
             lowCutFrequency2, highCutFrequency2, polarity2, easyMode2, easySliderPosition2,
             slotGain2, mixWeight2, irPeak2, slot2Loaded };
}

float DSPmain::readValue (int index) const noexcept { return parameterValues[(size_t) index]->load(); }
int DSPmain::readInt (int index) const noexcept     { return (int) readValue (index); }
bool DSPmain::readSwitch (int index) const noexcept { return readValue (index) != 0.0f; }

IrEntryReader DSPmain::entryReader() const
{
    return { positionTokens, microphoneEntryOffsets, irFolder, cabinetUsesDefaultArchive, ciphManager.get() };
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

void DSPmain::applyPreparation()
{
    sampleRate = owedSampleRate.load();
    maximumBlockSize = owedBlockSize.load();
    numChannels = owedChannels.load();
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

bool DSPmain::applyOwedChanges()
{
    if (preparationOwed.exchange (false))
        applyPreparation();

    const auto owed = owedParameters.exchange (0);

    for (int i = 0; i < numEngineParameters; ++i)
        if ((owed & (1u << i)) != 0)
            mapParameter (i);

    return owed != 0;
}

void DSPmain::releaseEngine()
{
    while (applyOwedChanges())
        renderLocked();

    engineLock.exit();

    // A change that came in after the last check is the worker's.
    if (owedParameters.load() != 0 || preparationOwed.load())
        wakeWorker();
}

void DSPmain::wakeWorker()
{
    if (! AudioBlockScope::isActive())
        workOwed.signal();
}

DSPmain::SlotChoice DSPmain::readSlotChoice (int slot) const noexcept
{
    const auto* params = slotParameters[slot == 1 ? 0 : 1];
    SlotChoice choice;

    for (int p = 0; p < numSlotParameters; ++p)
        choice.values[p] = (int) params[p]->load();

    return choice;
}

juce::int64 DSPmain::SlotChoice::key() const noexcept
{
    juce::int64 packed = 0;

    // Each value in 12 bits of its own (offset into 0..4095).
    for (auto value : values)
        packed = (packed << 12) | (juce::int64) (juce::jlimit (-2048, 2047, value) + 2048);

    return packed;
}

void DSPmain::doOwedWork()
{
    for (int slot = 1; slot <= 2; ++slot)
        if (loadAsked[slot - 1].load() && ! slotFields (slot).loaded.load())
            loadSlot (slot);

    if (owedParameters.load() != 0 || preparationOwed.load())
    {
        engineLock.enter();
        releaseEngine();
    }
}

void DSPmain::Worker::run()
{
    while (! threadShouldExit())
    {
        engine.workOwed.wait (workerPollMs);

        if (threadShouldExit())
            return;

        // Everything owed when a waitForIdle asked is seen by a pass that starts after it.
        const auto serving = engine.passRequests.load();
        engine.doOwedWork();
        engine.passesServed.store (serving);
        engine.passFinished.signal();
    }
}

bool DSPmain::waitForIdle (int timeoutMs)
{
    jassert (! AudioBlockScope::isActive() && juce::Thread::getCurrentThread() != &worker);

    const auto request = ++passRequests;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    workOwed.signal();

    while (passesServed.load() < request)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        passFinished.wait ((int) juce::jmin<juce::uint32> (deadline - now, 50));
    }

    return true;
}

//==============================================================================
void DSPmain::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Hosts never prepare while a block runs, so the convolution needs no guard here.
    convolution.prepare (spec);

    owedSampleRate.store (spec.sampleRate);
    owedBlockSize.store (spec.maximumBlockSize);
    owedChannels.store (spec.numChannels);
    preparationOwed.store (true);

    // Inside a block (a block-size change) the worker applies it; the convolution goes on with
    // its impulse response meanwhile.
    if (AudioBlockScope::isActive())
        return;

    engineLock.enter();
    releaseEngine();
}

void DSPmain::parameterChanged (const juce::String& parameterID, float)
{
    const auto& ids = engineParameterIds();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        if (parameterID == ids[(size_t) i])
        {
            owedParameters.fetch_or (1u << i);

            // The message thread wakes the worker at once; any other thread (the audio thread
            // above all, also outside its block, where hosts deliver automation) leaves it to
            // the worker's poll, so that it never touches the event's mutex.
            if (juce::MessageManager::existsAndIsCurrentThread())
                wakeWorker();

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
void DSPmain::processBlock (juce::AudioBuffer<float>& buffer)
{
    // The worker loads a slot that has never been loaded; the blocks only ask.
    for (int slot = 0; slot < 2; ++slot)
        if (! (slot == 0 ? slot1Loaded : slot2Loaded).load() && ! loadAsked[slot].load())
            loadAsked[slot].store (true);

    if (pendingIRLock.tryEnter())
    {
        if (newIRPending)
        {
            // The convolution keeps the storage; the next render takes a new work buffer.
            convolution.loadImpulseResponse (std::move (pendingIR), irSampleRate,
                                             juce::dsp::Convolution::Stereo::yes,
                                             juce::dsp::Convolution::Trim::no,
                                             juce::dsp::Convolution::Normalise::no);
            newIRPending = false;
        }

        pendingIRLock.exit();
    }

    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
}

//==============================================================================
void DSPmain::loadSlot (int slot)
{
    jassert (! AudioBlockScope::isActive());

    const auto index = slot == 1 ? 0 : 1;
    const auto choice = readSlotChoice (slot);

    if (slotFields (slot).loaded.load() || failedChoice[index].load() == choice.key())
        return;

    const auto& v = choice.values;
    juce::AudioBuffer<float> decoded;
    const auto result = entryReader().read (v[cabinets], v[microphones], positionId (v[micAimZ], v[micAimX], v[micDegree]),
                                            decoded, irLength);

    if (result != IrEntryReader::Result::decoded)
        failedChoice[index].store (choice.key());

    if (result == IrEntryReader::Result::unavailable)
        return;

    engineLock.enter();
    applyOwedChanges();

    // A load from the message thread that finished meanwhile holds the newer choice.
    if (! slotFields (slot).loaded.load())
    {
        commitSlot (slot, result, decoded);
        renderLocked();
    }

    releaseEngine();
}

void DSPmain::loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionIdText, const juce::String& slotText)
{
    const auto slot = slotText == "1" ? 1 : 2;

    juce::AudioBuffer<float> decoded;
    const auto result = entryReader().read (cabinetIndex, microphoneIndex, positionIdText, decoded, irLength);

    if (result == IrEntryReader::Result::unavailable)
        return;

    engineLock.enter();
    applyOwedChanges();
    commitSlot (slot, result, decoded);
    renderLocked();
    releaseEngine();
}

void DSPmain::commitSlot (int slot, IrEntryReader::Result result, const juce::AudioBuffer<float>& decoded)
{
    auto fields = slotFields (slot);
    fields.buffer.clear();

    if (result != IrEntryReader::Result::decoded)
        return;

    // The offset applies while the entry goes into the slot; an entry that does not fit behind
    // it is cut to the slot buffer.
    const auto offset = juce::jlimit (0, irLength, fields.offsetSamples);
    const auto count = juce::jmin (irLength - offset, decoded.getNumSamples());

    if (count > 0)
        fields.buffer.copyFrom (0, offset, decoded, 0, 0, count);

    fields.loaded.exchange (true);
}

//==============================================================================
void DSPmain::renderLocked()
{
    if (! slot1Loaded.load() || ! slot2Loaded.load())
        return;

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
    const juce::SpinLock::ScopedLockType sl (pendingIRLock);

    // The replaced buffer, a never-heard impulse response or the empty one a hand-over left,
    // becomes the next render's work buffer.
    std::swap (renderBuffer, pendingIR);
    newIRPending = true;
}

//==============================================================================
bool DSPmain::copyExportImpulseResponse (juce::AudioBuffer<float>& destination)
{
    engineLock.enter();

    // The newest settings, even when the worker has not got to them yet.
    while (applyOwedChanges())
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
