#pragma once

#include "dsp/EngineWorker.h"
#include "library/IrEntryReader.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

//==============================================================================
/** The readings of archive entries that an engine's loads start, shared by every caller in the
    engine (the worker, the slot panels' loads, the preparation and the export's copy), and kept in
    bounds across the whole process.

    A read runs as a bounded job of the worker, on a thread of its own that may outlive the engine,
    and is given a deadline when it starts: its time limit. A caller waits for a read at most as
    long as it says, and never past that deadline; the worker playing in real time never waits,
    and the end of any read asks it for another pass instead.

    A disk or share that stops answering leaves a read inside the system's read call for as long as
    it likes, and every thread that such a read holds is held until the disk answers; a slow share
    (a network) only makes every read take longer. So:
    - reads of one archive run side by side while those running are within their grace (graceMs,
      or the time limit when that is shorter): two slots on one cabinet, or two instances, each get
      their entry as fast as the archive answers, however often the other's choice changes. A read
      past its grace looks hung: it holds further reads of its archive back. A read of another
      entry then waits for it, as far as its caller may wait (a caller that waits only a grace
      never waits for a read that already looks hung) and never past that read's deadline, and
      starts when it ends; until then the load is tried again at the end of every read (every
      engine's worker is asked for a pass). So a hanging archive holds the reads that began within
      its first grace, however many positions are tried, instances made or projects reopened while
      it hangs, and the other archives are read meanwhile;
    - no more than maxRunning reads run at once in the whole process: one more only starts once
      one of them has ended.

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

    /** The most reads running at once in the process: one per archive, so this many archives must
        hang together (both slots of several instances on different cabinets) before a read of
        another one has to wait for one of them to end. */
    static constexpr int maxRunning = 8;

    /** How long a read runs before it looks hung; callers that play in real time wait for a read
        at most this long from its start. */
    static constexpr int graceMs = 250;

    /** How far a caller waits for a read that is under way. */
    enum class Patience
    {
        grace,      // until the read looks hung (a preparation or a slot panel in real time)
        timeLimit   // until the read's deadline (an export, an offline render)
    };

    /** The reads' jobs run on the worker's bounded threads; each decodes at most maxSamples. */
    EntryReads (EngineWorker& worker, int maxSamples);

    /** Lets go of the reads; those still running end alone, and their ends reach no worker of
        this engine any more. */
    ~EntryReads();

    /** Where a read of an entry stands for the caller. */
    enum class Status
    {
        finished,       // the outcome is the caller's
        running,        // the read goes on; its end asks the worker for a pass
        notStarted      // no read could start yet (a read of its archive looks hung, maxRunning
                        // are running, or there was no thread); the end of a read asks for a pass
    };

    struct Outcome
    {
        Status status = Status::notStarted;
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
    };

    /** The read of the entry at the location: this engine's read of it, running or finished, or a
        new one with reading and the time limit when no read of its archive looks hung and fewer
        than maxRunning run. Waits at most waitMs in all (0: not at all), and for a read never past
        what the patience allows. When the read has finished, its result, with a copy of its audio
        in decoded. */
    Outcome read (const IrEntryReader::Location& location, const Reading& reading, int timeLimitMs, int waitMs,
                  Patience patience, juce::AudioBuffer<float>& decoded);

    /** True while this engine's read of the entry at the location runs within its grace. */
    bool isYoung (const IrEntryReader::Location& location) const;

    /** The entry went into a slot: its finished read is dropped, so that a later load reads the
        archive as it is then. */
    void forget (const IrEntryReader::Location& location);

    /** Drops the finished reads of any entry but the given ones (the entries the slots want). */
    void forgetFinishedExcept (const std::vector<IrEntryReader::Location>& wanted);

    /** True when a finished read waits to be taken. */
    bool holdsFinished() const;

private:
    struct Read;
    struct WakeLink;
    struct Registry;

    std::shared_ptr<Read> find (const IrEntryReader::Location&) const;

    EngineWorker& worker;
    const int maxSamples;
    const std::shared_ptr<WakeLink> wakeLink;

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<Read>> reads;   // this engine's; guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EntryReads)
};
