#include "dsp/EntryReads.h"

#include <algorithm>
#include <mutex>

struct EntryReads::Read
{
    IrEntryReader::Location location;

    // Millisecond counters: when it starts to look hung, and when it passes its time limit.
    juce::uint32 hungAt = 0, deadline = 0;

    // What the job writes; shared with it, since it may outlive the engine.
    struct Written
    {
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
        juce::AudioBuffer<float> audio;
        std::atomic<bool> done { false };   // set once result and audio are written
    };

    std::shared_ptr<Written> written = std::make_shared<Written>();
    std::shared_ptr<EngineWorker::BoundedJob> job;

    bool reads (const IrEntryReader::Location& other) const { return location.isSameEntryAs (other); }

    bool hasEnded() const noexcept { return written->done.load(); }

    static int until (juce::uint32 end, juce::uint32 now) noexcept { return juce::jmax (0, (int) (juce::int32) (end - now)); }

    /** Milliseconds a caller of the patience may still wait for it; 0 once that has passed. */
    int timeLeft (juce::uint32 now, Patience patience) const noexcept
    {
        return until (patience == Patience::grace ? hungAt : deadline, now);
    }

    bool looksHung (juce::uint32 now) const noexcept { return ! hasEnded() && until (hungAt, now) == 0; }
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

    /** A running read of the archive that looks hung, or nothing. Called with lock held. */
    std::shared_ptr<Read> hungOn (const juce::File& archive, juce::uint32 now) const
    {
        const auto found = std::find_if (running.begin(), running.end(), [&] (const auto& read)
        {
            return read->location.archive == archive && read->looksHung (now);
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
                                      int waitMs, Patience patience, juce::AudioBuffer<float>& decoded)
{
    const auto waitEnd = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
    auto& registry = Registry::get();
    std::shared_ptr<Read> read;

    // How long the caller may still wait for a read.
    const auto mayWaitFor = [&] (const Read& other)
    {
        const auto now = juce::Time::getMillisecondCounter();
        return juce::jmin (Read::until (waitEnd, now), other.timeLeft (now, patience));
    };

    while (read == nullptr)
    {
        std::shared_ptr<Read> hung;

        {
            const juce::ScopedLock sl (lock);
            read = find (location);

            if (read != nullptr)
                break;

            const auto now = juce::Time::getMillisecondCounter();
            const std::lock_guard<std::mutex> rl (registry.lock);
            hung = registry.hungOn (location.archive, now);

            if (hung == nullptr)
            {
                if (registry.numRunning() >= maxRunning)
                    return {};

                // The job owns its reading, the location and what it decodes, so that a job left
                // behind by its deadline or by the engine's destruction touches nothing of the
                // engine or the catalogue.
                const auto limit = juce::jmax (0, timeLimitMs);
                auto fresh = std::make_shared<Read>();
                fresh->location = location;
                fresh->hungAt = now + (juce::uint32) juce::jmin (graceMs, limit);
                fresh->deadline = now + (juce::uint32) limit;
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

        // A read of the archive looks hung: it is waited for as far as this caller may wait, and
        // then this one starts. Otherwise the end of that read asks for the pass that tries again.
        const auto mayWait = mayWaitFor (*hung);

        if (mayWait <= 0 || ! worker.awaitBounded (hung->job, mayWait) || ! hung->hasEnded())
            return {};
    }

    if (! read->hasEnded())
    {
        const auto mayWait = mayWaitFor (*read);

        if (mayWait > 0)
            worker.awaitBounded (read->job, mayWait);
    }

    if (! read->hasEnded())
        return { Status::running };

    // The job has let go of what it wrote.
    decoded.makeCopyOf (read->written->audio);
    return { Status::finished, read->written->result };
}

bool EntryReads::isYoung (const IrEntryReader::Location& location) const
{
    const juce::ScopedLock sl (lock);
    const auto read = find (location);
    return read != nullptr && ! read->hasEnded() && ! read->looksHung (juce::Time::getMillisecondCounter());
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
