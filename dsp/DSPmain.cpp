#include "dsp/DSPmain.h"
#include "dsp/AudioBlockScope.h"
#include "dsp/EngineCurves.h"
#include "library/CiphManager.h"

namespace
{
    // Beyond the loads' time limits, what an offline block waits for the worker's other work.
    constexpr int offlineWaitMarginMs = 5000;

    // An offline block may find a pass in flight that waits for both slots' loads, each up to the
    // time limit, and then waits for its own pass, which may do the same.
    constexpr int offlineWaitLoadLimits = 4;

    // A load whose read could not start is tried again after this delay, doubled with every try up
    // to the longest (and at the end of any read before that).
    constexpr int firstLoadAgainDelayMs = 250, longestLoadAgainDelayMs = 30000;

    // How long a slot that holds nothing yet waits for its entry's read, playing in real time,
    // before the rest of the response is rendered without it; the preparation and a slot panel's
    // load wait as long for their reads.
    constexpr int readGraceMs = EntryReads::graceMs;

    using Patience = EntryReads::Patience;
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
                  const juce::Array<SafeFile::Identity>* identities,
                  const juce::Array<CataloguedCabinet>* catalogued)
    : pendingIRLock (handOver.pendingIRLock),
      valueTreeState (tree),
      positionTokens (tokens),
      microphoneEntryOffsets (entryOffsets),
      irFolder (folder),
      cabinetUsesDefaultArchive (usesDefaultArchive),
      archiveIdentities (identities),
      cataloguedCabinets (catalogued)
{
    ciphManager = std::make_unique<CiphManager>();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        parameterValues[(size_t) i] = valueTreeState.getRawParameterValue (engineParameterIds()[(size_t) i]);
        jassert (parameterValues[(size_t) i] != nullptr);
    }

    slotLoader = std::make_unique<SlotLoader> (valueTreeState, entryReader());

    for (int slot = 1; slot <= 2; ++slot)
        slotChoiceIds[slot - 1] = SlotLoader::choiceParameterIds (slot);

    // Every buffer a render touches is allocated here once.
    for (int i = 0; i < 2; ++i)
    {
        slotBuffers[i].setSize (1, irLength);
        slotBuffers[i].clear();
        slotContents[i].audio.setSize (1, irLength);
    }

    exportBuffer.setSize (1, irLength);
    exportBuffer.clear();

    exportGain.setGainLinear (0.0f);
    exportGain.setRampDurationSeconds (0.0);
    exportGain.prepare ({ 44100.0, 512, 1 });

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
float DSPmain::readValue (int index) const noexcept { return parameterValues[(size_t) index]->load(); }
int DSPmain::readInt (int index) const noexcept     { return (int) readValue (index); }
bool DSPmain::readSwitch (int index) const noexcept { return readValue (index) != 0.0f; }

IrEntryReader DSPmain::entryReader() const
{
    return { positionTokens, microphoneEntryOffsets, irFolder, cabinetUsesDefaultArchive, ciphManager.get(), archiveIdentities,
             cataloguedCabinets };
}

//==============================================================================
void DSPmain::mapParameter (int index)
{
    using namespace EngineCurves;
    auto& s = settings;

    switch (index)
    {
        case offset1:     s.offsetSamples[0] = offsetSamples (readInt (index)); break;
        case offset2:     s.offsetSamples[1] = offsetSamples (readInt (index)); break;
        case volume1:     s.volumeGain[0] = slotVolumeGain (readInt (index)); break;
        case volume2:     s.volumeGain[1] = slotVolumeGain (readInt (index)); break;
        case pan1:        s.panPosition[0] = panPosition (readInt (index), numOutputChannels); break;
        case pan2:        s.panPosition[1] = panPosition (readInt (index), numOutputChannels); break;
        case bypass1:     s.slotGain[0] = readSwitch (index) ? 0.0f : 1.0f; slotGain1.store (s.slotGain[0]); break;
        case bypass2:     s.slotGain[1] = readSwitch (index) ? 0.0f : 1.0f; slotGain2.store (s.slotGain[1]); break;
        case mix:
        {
            s.mixWeight[1] = EngineCurves::mixWeight2 (readInt (index));
            s.mixWeight[0] = 1.0f - s.mixWeight[1];
            mixWeight1.store (s.mixWeight[0]);
            mixWeight2.store (s.mixWeight[1]);
            break;
        }
        case lowcut1:     s.lowCut[0] = lowCutFrequency (readInt (index)); break;
        case lowcut2:     s.lowCut[1] = lowCutFrequency (readInt (index)); break;
        case highcut1:    s.highCut[0] = highCutFrequency (readInt (index)); break;
        case highcut2:    s.highCut[1] = highCutFrequency (readInt (index)); break;
        case phase1:      s.polarity[0] = polarity (readInt (index)); break;
        case phase2:      s.polarity[1] = polarity (readInt (index)); break;
        case swap1:       s.easyMode[0] = readSwitch (index); break;
        case swap2:       s.easyMode[1] = readSwitch (index); break;
        case easySlider1: s.easySliderPosition[0] = readInt (index); break;
        case easySlider2: s.easySliderPosition[1] = readInt (index); break;
        case bass:        s.bassGain = toneGainFactor (readInt (index)); break;
        case mid:         s.midGain = toneGainFactor (readInt (index)); break;
        case treble:      s.trebleGain = toneGainFactor (readInt (index)); break;
        case freq:        s.sweepFrequency = EngineCurves::sweepFrequency (readInt (index)); break;
        case gain:        s.sweepGain = sweepGainFactor (readInt (index)); break;
        case listen:      s.listenOn = readSwitch (index); break;
        case wowfx:
        case magic:       applyEffectModeRule(); break;
        default:          jassertfalse; break;
    }
}

void DSPmain::mapAllParameters()
{
    for (int i = 0; i < numEngineParameters; ++i)
        mapParameter (i);
}

void DSPmain::applyEffectModeRule()
{
    settings.effectMode = EngineCurves::effectMode (numOutputChannels, readSwitch (wowfx), readSwitch (magic));
}

void DSPmain::applyPreparation (const juce::dsp::ProcessSpec& spec)
{
    mapAllParameters();

    // The filters start again from rest, as a fresh engine's do.
    renderer.reset();

    exportGain.reset();
    exportGain.prepare ({ spec.sampleRate, spec.maximumBlockSize, 1 });
}

void DSPmain::applyOwedChanges (juce::uint32 owed)
{
    for (int i = 0; i < numEngineParameters; ++i)
        if ((owed & (1u << i)) != 0)
            mapParameter (i);
}

void DSPmain::mapOwedParameters()
{
    applyOwedChanges (handOver.takeOwed (slotChoiceBits));
}

void DSPmain::releaseEngine()
{
    engineLock.exit();

    // A change that came in while the lock was held is the worker's.
    handOver.wakeWorkerIfItCanProceed();
}

bool DSPmain::bothSlotsReady() const noexcept
{
    using State = SlotContent::State;
    const auto s1 = slotContents[0].state, s2 = slotContents[1].state;
    return s1 != State::empty && s2 != State::empty && ! (s1 == State::notInstalled && s2 == State::notInstalled);
}

//==============================================================================
void DSPmain::prepare (const juce::dsp::ProcessSpec& spec, juce::uint32 outputChannels, bool offline)
{
    jassert (! AudioBlockScope::isActive());

    // The first block plays the entries the parameters name: they are read now, in real time for
    // a short while at most (a slot whose read takes longer is silent until it comes in, and one
    // whose archive already looks hung is not waited for again), offline up to the loads' time
    // limit, as an offline block would wait.
    slotsFollowParameters.store (true);

    if (offline)
        syncBothSlots (loadTimeLimitMs.load(), Patience::timeLimit);
    else
        syncBothSlots (readGraceMs, Patience::grace);

    engineLock.enter();
    numOutputChannels = outputChannels;

    // Every engine parameter is mapped afresh; the slot choices stay owed.
    handOver.takeOwed (slotChoiceBits);
    applyPreparation (spec);
    preparedOnce = true;

    // What a fresh engine would play for these settings, in place for the first block.
    if (bothSlotsReady())
        renderLocked();

    // Until a response is rendered the convolution would pass its input through: it plays silence
    // instead, unless nothing at all is installed for the slots.
    const auto nothingInstalled = slotContents[0].state == SlotContent::State::notInstalled
                               && slotContents[1].state == SlotContent::State::notInstalled;
    handOver.prepare (spec, ! nothingInstalled);
    releaseEngine();
}

void DSPmain::parameterChanged (const juce::String& parameterID, float)
{
    const auto& ids = engineParameterIds();

    for (int i = 0; i < numEngineParameters; ++i)
    {
        if (parameterID == ids[(size_t) i])
        {
            handOver.markOwed (1u << i);
            return;
        }
    }

    for (int slot = 1; slot <= 2; ++slot)
    {
        if (slotChoiceIds[slot - 1].contains (parameterID))
        {
            ++slotChoiceEvents[slot - 1];
            handOver.markOwed (slotChoiceBit (slot));
            return;
        }
    }
}

void DSPmain::askForSlotsOnce() noexcept
{
    // The worker loads the slots; the first block asks for them, should no preparation have.
    if (! slotsFollowParameters.load() && ! slotsFollowParameters.exchange (true))
        handOver.markOwed (slotChoiceBits);
}

void DSPmain::processBlock (juce::AudioBuffer<float>& buffer)
{
    askForSlotsOnce();
    handOver.process (buffer);
}

void DSPmain::catchUpBeforeOfflineBlock (int numSamples)
{
    jassert (! AudioBlockScope::isActive());
    askForSlotsOnce();

    const auto mayHandOver = handOver.beginOfflineBlock (numSamples);

    // The worker loads what the parameters name now (it renders nothing on its own offline),
    // waiting for each read up to its time limit since a pass is waited for.
    worker.waitForIdle (offlineWaitLoadLimits * loadTimeLimitMs.load() + offlineWaitMarginMs);

    if (mayHandOver)
    {
        engineLock.enter();
        mapOwedParameters();

        if (renderIsOwed())
            renderLocked();

        handOver.renderCaughtUp();
        releaseEngine();
    }

    handOver.handOverOffline();
}

//==============================================================================
void DSPmain::doOwedWork()
{
    handOver.passStarting();
    const auto owed = handOver.takeOwed() | takeLoadsDueAgain() | slotsAwaitingReads.exchange (0);

    // The slots follow their parameters from the preparation or the first block on, whenever they
    // change; before that nothing plays, and a slot panel's load stays until then.
    //
    // Playing in real time, nobody waits for the pass: it leaves a read running and goes on with
    // everything else, and the read's end asks for the next pass. A pass that is waited for (an
    // offline block, the tests) waits for its reads up to their time limits.
    const auto waitMs = worker.isWaitedFor() ? loadTimeLimitMs.load() : 0;

    for (int slot = 1; slot <= 2; ++slot)
    {
        if ((owed & slotChoiceBit (slot)) == 0)
            continue;

        if (slotsFollowParameters.load())
            syncSlotWithParameters (slot, waitMs, Patience::timeLimit);
        else
            finishPanelLoad (slot, waitMs);
    }

    if (reads.holdsFinished())
        forgetUnwantedReads();

    engineLock.enter();
    applyOwedChanges (owed);
    renderIfDue();
    releaseEngine();
}

void DSPmain::forgetUnwantedReads()
{
    std::vector<IrEntryReader::Location> wanted;
    const auto reader = entryReader();

    for (int slot = 1; slot <= 2; ++slot)
    {
        const auto entry = slotLoader->wantedEntry (slot);

        if (const auto location = reader.locate (entry.cabinet, entry.microphone, entry.position))
            wanted.push_back (*location);
    }

    reads.forgetFinishedExcept (wanted);
}

bool DSPmain::waitForIdle (int timeoutMs)
{
    jassert (! AudioBlockScope::isActive());
    return worker.waitForIdle (timeoutMs);
}

bool DSPmain::hasWorkOwed()
{
    return handOver.hasWorkOwed();
}

//==============================================================================
bool DSPmain::syncSlotWithParameters (int slot, int waitMs, Patience patience, std::optional<bool> graceServed)
{
    jassert (! AudioBlockScope::isActive());
    const auto seen = slotChoiceEvents[slot - 1].load();
    const auto wanted = slotLoader->wantedEntry (slot);
    const auto location = entryReader().locate (wanted.cabinet, wanted.microphone, wanted.position);
    const auto servedGrace = graceServed.value_or (waitMs >= firstReadGraceMs());

    bool anotherReadUnderWay = false;

    {
        const juce::ScopedLock sl (engineLock);

        if (slotContents[slot - 1].holds (wanted))
        {
            stopTryingAgain (slot);
            return false;
        }

        // Playing in real time, a slot has one read of its own under way at a time while that
        // read is within its grace: a choice that changes faster than the archive answers (host
        // automation) reads the newest entry once that read ends, instead of piling up reads that
        // take the threads and the archive from the other slot. The read's end asks for the pass.
        const auto& underWay = slotReadUnderWay[slot - 1];
        anotherReadUnderWay = waitMs == 0 && location.has_value() && underWay.has_value()
                           && ! underWay->isSameEntryAs (*location) && reads.isYoung (*underWay);
    }

    if (anotherReadUnderWay)
    {
        awaitReadEnd (slot, EntryReads::Status::running);
        return silenceWhileFirstEntryIsRead (slot, wanted, servedGrace);
    }

    // Reading and decoding the entry happens outside the lock.
    juce::AudioBuffer<float> decoded;
    std::optional<IrEntryReader::Result> result;

    if (location.has_value())
    {
        const auto outcome = readEntry (*location, waitMs, patience, decoded);

        // A read that goes on asks for another pass when it ends, and so does the end of any read
        // when this one could not start yet; every pass until then looks at the slot again, and
        // one that is waited for waits for its read. A read that found no thread at all is tried
        // again after a while.
        if (outcome.status != EntryReads::Status::finished)
        {
            awaitReadEnd (slot, outcome.status);

            if (outcome.status == EntryReads::Status::running)
                noteReadUnderWay (slot, *location);

            return silenceWhileFirstEntryIsRead (slot, wanted, servedGrace);
        }

        result = outcome.result;
    }

    const juce::ScopedLock sl (engineLock);

    // When the parameters moved on meanwhile, the change that moved them has asked for another
    // pass; a slot panel's load that began meanwhile decides what the slot holds.
    if (slotChoiceEvents[slot - 1].load() != seen || slotContents[slot - 1].holds (wanted))
        return false;

    takeEntry (slot, wanted, location, result, decoded);
    return true;
}

int DSPmain::firstReadGraceMs() const noexcept
{
    return juce::jmin (readGraceMs, loadTimeLimitMs.load());
}

bool DSPmain::silenceWhileFirstEntryIsRead (int slot, const SlotEntry& wanted, bool graceServed)
{
    using State = SlotContent::State;
    const juce::ScopedLock sl (engineLock);
    auto& content = slotContents[slot - 1];

    // A slot that held an entry keeps it until the new one is read.
    if (content.state != State::empty)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    auto& since = firstReadWaitedSince[slot - 1];

    if (since == 0)
        since = now == 0 ? 1 : now;

    const auto waited = (int) (juce::int32) (now - since);

    if (! graceServed && waited < readGraceMs)
    {
        worker.wakeAfter (readGraceMs - waited);
        return false;
    }

    content.entry = wanted;
    content.state = State::awaiting;
    placeSlot (slot);
    return true;
}

void DSPmain::noteReadUnderWay (int slot, const IrEntryReader::Location& location)
{
    const juce::ScopedLock sl (engineLock);
    slotReadUnderWay[slot - 1] = location;
}

void DSPmain::syncBothSlots (int waitMs, Patience patience)
{
    // Both reads start before either is waited for, so that the two waits overlap.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    for (int slot = 1; slot <= 2; ++slot)
        syncSlotWithParameters (slot, 0, patience);

    // The wait counts from before the reads started: once it is over, the grace is.
    for (int slot = 1; slot <= 2; ++slot)
    {
        const auto left = juce::jmax (0, (int) (juce::int32) (until - juce::Time::getMillisecondCounter()));
        syncSlotWithParameters (slot, left, patience, waitMs >= firstReadGraceMs());
    }
}

void DSPmain::loadSlot (int slot)
{
    syncSlotWithParameters (slot, loadTimeLimitMs.load(), Patience::timeLimit);

    engineLock.enter();
    mapOwedParameters();
    renderIfDue();
    releaseEngine();
}

void DSPmain::loadIR (int cabinetIndex, int microphoneIndex, const juce::String& positionIdText, const juce::String& slotText)
{
    const auto slot = slotText == "1" ? 1 : 2;
    const SlotEntry entry { cabinetIndex, microphoneIndex, positionIdText };
    auto& content = slotContents[slot - 1];

    // A choice the library does not hold changes nothing.
    const auto location = entryReader().locate (cabinetIndex, microphoneIndex, positionIdText);

    if (! location)
        return;

    const auto ticket = ++slotChoiceEvents[slot - 1];

    // This load outdates a load of the worker's that is under way, whichever way it ends: the
    // worker then checks the slot against its parameters again, which are what plays (a panel
    // that lags them loads what it still shows).
    const juce::ScopeGuard checkAgainstParameters { [this, slot] { handOver.markOwed (slotChoiceBit (slot)); } };

    engineLock.enter();
    mapOwedParameters();

    if (content.holds (entry))
    {
        // Already there; only an offset that moved since is applied.
        if (content.placedOffset != settings.offsetSamples[slot - 1])
            renderLocked();

        releaseEngine();
        return;
    }

    engineLock.exit();

    // A person waits for the click's answer no longer than a first read's grace: a read that
    // takes longer (a share that stops answering) goes on alone, and the worker puts its entry in
    // when it ends, as it does for a host's change.
    juce::AudioBuffer<float> decoded;
    const auto outcome = readEntry (*location, firstReadGraceMs(), Patience::grace, decoded);

    engineLock.enter();
    mapOwedParameters();

    // Unless the slot's parameters changed or another load began while it was read: the later one
    // decides what the slot holds.
    if (slotChoiceEvents[slot - 1].load() == ticket)
    {
        if (outcome.status == EntryReads::Status::finished)
        {
            takeEntry (slot, entry, location, outcome.result, decoded);
            renderLocked();
        }
        else
        {
            // Once the slots follow their parameters, which the panel's controls have set, the
            // worker puts the entry in as for any change; before that it finishes this load.
            panelLoadsUnderWay[slot - 1] = PanelLoad { entry, *location, ticket };
            awaitReadEnd (slot, outcome.status);
        }
    }

    releaseEngine();
}

void DSPmain::finishPanelLoad (int slot, int waitMs)
{
    std::optional<PanelLoad> load;

    {
        const juce::ScopedLock sl (engineLock);
        std::swap (load, panelLoadsUnderWay[slot - 1]);
    }

    // A later change of the slot's choice or another load decides what the slot holds.
    if (! load.has_value() || slotChoiceEvents[slot - 1].load() != load->ticket)
        return;

    juce::AudioBuffer<float> decoded;
    const auto outcome = readEntry (load->location, waitMs, Patience::timeLimit, decoded);
    const juce::ScopedLock sl (engineLock);

    if (outcome.status != EntryReads::Status::finished)
    {
        if (! panelLoadsUnderWay[slot - 1].has_value())
            panelLoadsUnderWay[slot - 1] = load;

        awaitReadEnd (slot, outcome.status);
        return;
    }

    if (slotChoiceEvents[slot - 1].load() == load->ticket)
        takeEntry (slot, load->entry, load->location, outcome.result, decoded);
}

void DSPmain::awaitReadEnd (int slot, EntryReads::Status status)
{
    slotsAwaitingReads.fetch_or (slotChoiceBit (slot));

    if (status == EntryReads::Status::notStarted)
        tryAgainLater (slot);
}

void DSPmain::takeEntry (int slot, const SlotEntry& entry, const std::optional<IrEntryReader::Location>& location,
                         std::optional<IrEntryReader::Result> result, juce::AudioBuffer<float>& decoded)
{
    commitSlot (slot, entry, result, decoded);

    if (location.has_value())
        reads.forget (*location);

    stopTryingAgain (slot);
}

void DSPmain::renderIR()
{
    engineLock.enter();
    mapOwedParameters();
    renderLocked();
    releaseEngine();
}

//==============================================================================
EntryReads::Outcome DSPmain::readEntry (const IrEntryReader::Location& location, int waitMs, Patience patience,
                                        juce::AudioBuffer<float>& decoded)
{
    EntryReading reading;

    {
        const juce::ScopedLock sl (entryReadingLock);
        reading = entryReading;
    }

    return reads.read (location, reading, loadTimeLimitMs.load(), waitMs, patience, decoded);
}

void DSPmain::tryAgainLater (int slot)
{
    const auto last = loadAgainDelayMs[slot - 1].load();
    const auto delay = last == 0 ? firstLoadAgainDelayMs : juce::jmin (2 * last, longestLoadAgainDelayMs);
    loadAgainDelayMs[slot - 1].store (delay);

    // 0 stands for "not at all".
    const auto at = juce::Time::getMillisecondCounter() + (juce::uint32) delay;
    loadAgainAt[slot - 1].store (at == 0 ? 1 : at);
    worker.wakeAfter (delay);
}

void DSPmain::stopTryingAgain (int slot) noexcept
{
    loadAgainAt[slot - 1].store (0);
    loadAgainDelayMs[slot - 1].store (0);
}

juce::uint32 DSPmain::takeLoadsDueAgain() noexcept
{
    juce::uint32 due = 0;
    const auto now = juce::Time::getMillisecondCounter();

    for (int slot = 1; slot <= 2; ++slot)
    {
        auto at = loadAgainAt[slot - 1].load();

        if (at == 0)
            continue;

        const auto left = (juce::int32) (at - now);

        if (left <= 0 && loadAgainAt[slot - 1].compare_exchange_strong (at, 0))
            due |= slotChoiceBit (slot);
        else if (left > 0)
            worker.wakeAfter ((int) left);   // the pass that was asked for may have served another slot
    }

    return due;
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

//==============================================================================
void DSPmain::commitSlot (int slot, const SlotEntry& entry, std::optional<IrEntryReader::Result> result,
                          juce::AudioBuffer<float>& decoded)
{
    using State = SlotContent::State;
    auto& content = slotContents[slot - 1];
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
        loadedFlag (slot).exchange (true);
    }

    placeSlot (slot);
}

void DSPmain::placeSlot (int slot)
{
    auto& content = slotContents[slot - 1];
    auto& buffer = slotBuffers[slot - 1];
    const auto offset = settings.offsetSamples[slot - 1];
    buffer.clear();

    // The offset applies while the entry goes into the slot; an entry that does not fit behind
    // it is cut to the slot buffer.
    if (content.state == SlotContent::State::playing)
    {
        const auto start = juce::jlimit (0, irLength, offset);
        const auto count = juce::jmin (irLength - start, content.audio.getNumSamples());

        if (count > 0)
            buffer.copyFrom (0, start, content.audio, 0, 0, count);
    }

    content.placedOffset = offset;
    ++slotGeneration;
}

void DSPmain::placeMovedSlots()
{
    // An offset that moved since the slot's entry was put in moves the entry with it.
    for (int slot = 1; slot <= 2; ++slot)
        if (slotContents[slot - 1].placedOffset != settings.offsetSamples[slot - 1])
            placeSlot (slot);
}

bool DSPmain::renderIsOwed()
{
    if (! bothSlotsReady())
        return false;

    placeMovedSlots();
    return ! renderedOnce || renderedSettings != settings || renderedSlotGeneration != slotGeneration;
}

void DSPmain::renderIfDue()
{
    if (! renderIsOwed())
        return;

    // The audio thread takes a new response once JUCE's cross-fade to the last one has run;
    // rendered earlier, it would only be replaced by a newer one.
    if (! handOver.mayRenderNow())
    {
        handOver.deferRender();
        return;
    }

    renderLocked();
}

void DSPmain::renderLocked()
{
    if (! bothSlotsReady())
        return;

    placeMovedSlots();

    const auto peaks = renderer.render (settings, slotBuffers[0], slotBuffers[1], handOver.workBuffer(), exportBuffer);
    irPeak1.store (peaks[0]);
    irPeak2.store (peaks[1]);

    handOver.publish();

    renderedSettings = settings;
    renderedSlotGeneration = slotGeneration;
    renderedOnce = true;
}

//==============================================================================
DSPmain::ExportCopy DSPmain::copyExportImpulseResponse (juce::AudioBuffer<float>& destination)
{
    jassert (! AudioBlockScope::isActive());

    // The entries the parameters name, even before any block asked for them or while the worker
    // has not got to a change yet; a slot that already holds its entry costs a look under the lock.
    syncBothSlots (loadTimeLimitMs.load(), Patience::timeLimit);

    engineLock.enter();

    // The newest settings, even when the worker has not got to them yet. Before the first
    // preparation the engine keeps its initial values (nothing plays yet), but the export wants
    // the parameters' sound: every value is taken from its parameter then.
    mapOwedParameters();

    if (! preparedOnce)
        mapAllParameters();

    // Only the response of the entries the parameters name is exported: not one a slot still
    // holds while its new entry is being read, nor silence in place of an entry not read yet.
    auto outcome = ExportCopy::copied;

    for (int slot = 1; slot <= 2; ++slot)
        if (! slotContents[slot - 1].holds (slotLoader->wantedEntry (slot)))
            outcome = ExportCopy::entriesNotRead;

    if (outcome == ExportCopy::copied && ! bothSlotsReady())
        outcome = ExportCopy::nothingToExport;

    if (outcome == ExportCopy::copied)
    {
        if (renderIsOwed())
            renderLocked();

        destination.makeCopyOf (exportBuffer);
    }

    releaseEngine();
    return outcome;
}

void DSPmain::copySlotBuffer (int slot, juce::AudioBuffer<float>& destination)
{
    engineLock.enter();
    destination.makeCopyOf (slotBuffers[slot - 1]);
    releaseEngine();
}

bool DSPmain::copyRenderedImpulseResponse (juce::AudioBuffer<float>& destination)
{
    engineLock.enter();
    const auto rendered = handOver.copyLastPublished (destination);
    releaseEngine();
    return rendered;
}

bool DSPmain::copyPendingImpulseResponse (juce::AudioBuffer<float>& destination)
{
    return handOver.copyPending (destination);
}

bool DSPmain::isImpulseResponsePending()
{
    return handOver.isPending();
}
