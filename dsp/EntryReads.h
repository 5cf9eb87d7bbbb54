#pragma once

#include "dsp/EngineWorker.h"
#include "library/IrEntryReader.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

//==============================================================================
/** The readings of archive entries that the engine's loads start, shared by every caller: the
    worker, the slot panels' loads and the export's copy.

    A read runs as a bounded job of the worker, on a thread of its own that may outlive the engine,
    and is given a deadline when it starts: its time limit. A caller waits for a read at most up to
    that deadline, and only when it must (a load for an export, a slot panel's load); the worker
    playing in real time never waits, and the read's end asks it for another pass instead.

    A disk or share that stops answering leaves a read inside the system's read call for as long as
    it likes. Such a read stays here and is only looked at from then on: another caller of the same
    entry, or a try at it again, sees it without waiting, and no caller waits for any read of an
    archive that has one hanging. The editor, the other slot and the tone go on; the slot takes its
    entry at the pass after the read ends, if its parameters still name it. No more than
    maxRunning reads run at once: while that many have not ended, none starts, and a load is tried
    again once one ends.

    A finished read stays until a slot takes its entry (forget) or no slot wants it any more
    (forgetFinishedExcept), so that a load outdated while it was read does not read again.

    Any thread but the audio thread.
*/
class EntryReads
{
public:
    /** How a read gets the entry; it runs on the read's own thread, so it must own everything it
        touches. */
    using Reading = std::function<IrEntryReader::Result (const IrEntryReader::Location&, juce::AudioBuffer<float>&, int maxSamples)>;

    /** The most reads running at once: the two slots' hanging and room for two more. */
    static constexpr int maxRunning = 4;

    /** The reads' jobs run on the worker's bounded threads; each decodes at most maxSamples. */
    EntryReads (EngineWorker& worker, int maxSamples);

    /** Whether a caller may wait for the read: up to its deadline, or not at all. */
    enum class Wait { no, toDeadline };

    /** Where a read of an entry stands for the caller. */
    enum class Status
    {
        finished,       // the outcome is the caller's
        running,        // the read goes on; its end asks the worker for a pass
        notStarted      // no read could start (maxRunning are running, or no thread); try again later
    };

    struct Outcome
    {
        Status status = Status::notStarted;
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
    };

    /** The read of the entry at the location: the one already running or finished for it, or a new
        one with reading and the time limit when fewer than maxRunning run. When it has finished
        (waited for as wait allows), its result, with a copy of its audio in decoded. */
    Outcome read (const IrEntryReader::Location& location, const Reading& reading, int timeLimitMs, Wait wait,
                  juce::AudioBuffer<float>& decoded);

    /** The entry went into a slot: its finished read is dropped, so that a later load reads the
        archive as it is then. */
    void forget (const IrEntryReader::Location& location);

    /** Drops the finished reads of any entry but the given ones (the entries the slots want). */
    void forgetFinishedExcept (const std::vector<IrEntryReader::Location>& wanted);

    /** True when a finished read waits to be taken. */
    bool holdsFinished() const;

    /** How many reads have started and not ended. */
    int numRunning() const;

private:
    struct Read;

    std::shared_ptr<Read> find (const IrEntryReader::Location&) const;
    int numRunningLocked() const;
    bool archiveHangs (const juce::File& archive, juce::uint32 now) const;

    EngineWorker& worker;
    const int maxSamples;

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<Read>> reads;   // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EntryReads)
};
