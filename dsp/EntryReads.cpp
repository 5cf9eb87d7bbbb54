#include "dsp/EntryReads.h"

#include <algorithm>
#include <mutex>

struct EntryReads::Read
{
    IrEntryReader::Location location;
    juce::uint32 deadline = 0;   // the millisecond counter at which it passes its time limit

    // What the job writes; shared with it, since it may outlive the engine.
    struct Written
    {
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
        juce::AudioBuffer<float> audio;
        std::atomic<bool> done { false };   // set once result and audio are written
    };

    std::shared_ptr<Written> written = std::make_shared<Written>();
    std::shared_ptr<EngineWorker::BoundedJob> job;

    bool reads (const IrEntryReader::Location& other) const
    {
        return location.archive == other.archive && location.entryIndex == other.entryIndex;
    }

    bool hasEnded() const noexcept { return written->done.load(); }

    /** Milliseconds left to the deadline; 0 once it has passed. */
    int timeLeft (juce::uint32 now) const noexcept { return juce::jmax (0, (int) (juce::int32) (deadline - now)); }
};

/** How the end of any read reaches an engine's worker; cut when the engine's reads go. */
struct EntryReads::WakeLink
{
    std::mutex lock;
    EngineWorker* worker = nullptr;   // guarded by lock
};

/** The reads running in the process, and the engines to ask for a pass when one ends. It is never
    destroyed: a read left running at the process's end may still reach it. */
struct EntryReads::Registry
{
    static Registry& get()
    {
        static auto* registry = new Registry();
        return *registry;
    }

    /** The running read of the archive, or nothing. Called with lock held. */
    std::shared_ptr<Read> runningOn (const juce::File& archive) const
    {
        const auto found = std::find_if (running.begin(), running.end(), [&] (const auto& read)
        {
            return read->location.archive == archive && ! read->hasEnded();
        });

        return found != running.end() ? *found : nullptr;
    }

    /** Called with lock held. */
    int numRunning() const
    {
        return (int) std::count_if (running.begin(), running.end(), [] (const auto& read) { return ! read->hasEnded(); });
    }

    /** A read's job has written what it read: it leaves the running ones, and every engine is asked
        for a pass, since any of them may wait for its archive. The read's own thread. */
    void readEnded()
    {
        std::vector<std::shared_ptr<WakeLink>> toWake;

        {
            const std::lock_guard<std::mutex> sl (lock);
            running.erase (std::remove_if (running.begin(), running.end(), [] (const auto& read) { return read->hasEnded(); }),
                           running.end());
            toWake = links;
        }

        for (const auto& link : toWake)
        {
            const std::lock_guard<std::mutex> sl (link->lock);

            if (link->worker != nullptr)
                link->worker->wake();
        }
    }

    std::mutex lock;
    std::vector<std::shared_ptr<Read>> running;      // guarded by lock
    std::vector<std::shared_ptr<WakeLink>> links;    // guarded by lock
};

//==============================================================================
EntryReads::EntryReads (EngineWorker& w, int samples)
    : worker (w), maxSamples (samples), wakeLink (std::make_shared<WakeLink>())
{
    wakeLink->worker = &worker;

    auto& registry = Registry::get();
    const std::lock_guard<std::mutex> sl (registry.lock);
    registry.links.push_back (wakeLink);
}

EntryReads::~EntryReads()
{
    {
        // A read ending now finishes waking this worker before the link is cut.
        const std::lock_guard<std::mutex> sl (wakeLink->lock);
        wakeLink->worker = nullptr;
    }

    auto& registry = Registry::get();
    const std::lock_guard<std::mutex> sl (registry.lock);
    registry.links.erase (std::remove (registry.links.begin(), registry.links.end(), wakeLink), registry.links.end());
}

EntryReads::Outcome EntryReads::read (const IrEntryReader::Location& location, const Reading& reading, int timeLimitMs,
                                      int waitMs, juce::AudioBuffer<float>& decoded)
{
    const auto waitEnd = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
    const auto timeLeftToWait = [waitEnd] (juce::uint32 now) { return juce::jmax (0, (int) (juce::int32) (waitEnd - now)); };
    auto& registry = Registry::get();
    std::shared_ptr<Read> read;

    while (read == nullptr)
    {
        std::shared_ptr<Read> archiveBusy;

        {
            const juce::ScopedLock sl (lock);
            read = find (location);

            if (read != nullptr)
                break;

            const std::lock_guard<std::mutex> rl (registry.lock);
            archiveBusy = registry.runningOn (location.archive);

            if (archiveBusy == nullptr)
            {
                if (registry.numRunning() >= maxRunning)
                    return {};

                // The job owns its reading, the location and what it decodes, so that a job left
                // behind by its deadline or by the engine's destruction touches nothing of the
                // engine or the catalogue.
                auto fresh = std::make_shared<Read>();
                fresh->location = location;
                fresh->deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeLimitMs);
                fresh->job = worker.launchBounded ([written = fresh->written, reading, location, samples = maxSamples]
                                                   {
                                                       written->result = reading (location, written->audio, samples);
                                                       written->done.store (true);
                                                       Registry::get().readEnded();
                                                   });

                if (fresh->job == nullptr)
                    return {};

                registry.running.push_back (fresh);
                reads.push_back (fresh);
                read = fresh;
                break;
            }
        }

        // Another read of the archive runs: it is waited for as far as this caller may wait, but
        // not past its deadline, and then this one starts. Otherwise the end of that read asks
        // for the pass that tries again.
        const auto now = juce::Time::getMillisecondCounter();
        const auto mayWait = juce::jmin (timeLeftToWait (now), archiveBusy->timeLeft (now));

        if (mayWait <= 0 || ! worker.awaitBounded (archiveBusy->job, mayWait) || ! archiveBusy->hasEnded())
            return {};
    }

    if (! read->hasEnded())
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto mayWait = juce::jmin (timeLeftToWait (now), read->timeLeft (now));

        if (mayWait > 0)
            worker.awaitBounded (read->job, mayWait);
    }

    if (! read->hasEnded())
        return { Status::running };

    // The job has let go of what it wrote.
    decoded.makeCopyOf (read->written->audio);
    return { Status::finished, read->written->result };
}

void EntryReads::forget (const IrEntryReader::Location& location)
{
    const juce::ScopedLock sl (lock);
    reads.erase (std::remove_if (reads.begin(), reads.end(),
                                 [&] (const auto& read) { return read->reads (location) && read->hasEnded(); }),
                 reads.end());
}

void EntryReads::forgetFinishedExcept (const std::vector<IrEntryReader::Location>& wanted)
{
    const juce::ScopedLock sl (lock);
    reads.erase (std::remove_if (reads.begin(), reads.end(),
                                 [&] (const auto& read)
                                 {
                                     return read->hasEnded()
                                         && std::none_of (wanted.begin(), wanted.end(), [&] (const auto& w) { return read->reads (w); });
                                 }),
                 reads.end());
}

bool EntryReads::holdsFinished() const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (reads.begin(), reads.end(), [] (const auto& read) { return read->hasEnded(); });
}

std::shared_ptr<EntryReads::Read> EntryReads::find (const IrEntryReader::Location& location) const
{
    const auto found = std::find_if (reads.begin(), reads.end(), [&] (const auto& read) { return read->reads (location); });
    return found != reads.end() ? *found : nullptr;
}
