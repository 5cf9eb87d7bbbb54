#include "dsp/EntryReads.h"

#include <algorithm>

struct EntryReads::Read
{
    IrEntryReader::Location location;
    juce::uint32 deadline = 0;   // the millisecond counter at which it passes its time limit

    // What the job writes; shared with it, since it may outlive the engine.
    struct Written
    {
        IrEntryReader::Result result = IrEntryReader::Result::unavailable;
        juce::AudioBuffer<float> audio;
    };

    std::shared_ptr<Written> written = std::make_shared<Written>();
    std::shared_ptr<EngineWorker::BoundedJob> job;

    bool reads (const IrEntryReader::Location& other) const
    {
        return location.archive == other.archive && location.entryIndex == other.entryIndex;
    }

    bool hasEnded() const noexcept { return EngineWorker::hasFinished (job); }

    /** Milliseconds left to the deadline; 0 once it has passed. */
    int timeLeft (juce::uint32 now) const noexcept { return juce::jmax (0, (int) (juce::int32) (deadline - now)); }
};

EntryReads::EntryReads (EngineWorker& w, int samples) : worker (w), maxSamples (samples)
{
}

EntryReads::Outcome EntryReads::read (const IrEntryReader::Location& location, const Reading& reading, int timeLimitMs,
                                      Wait wait, juce::AudioBuffer<float>& decoded)
{
    std::shared_ptr<Read> read;
    auto mayWait = false;

    {
        const juce::ScopedLock sl (lock);
        const auto now = juce::Time::getMillisecondCounter();
        read = find (location);

        if (read == nullptr)
        {
            if (numRunningLocked() >= maxRunning)
                return {};

            // The job owns its reading, the location and what it decodes, so that a job left
            // behind by its deadline or by the engine's destruction touches nothing of the engine
            // or the catalogue.
            read = std::make_shared<Read>();
            read->location = location;
            read->deadline = now + (juce::uint32) juce::jmax (0, timeLimitMs);
            read->job = worker.launchBounded ([written = read->written, reading, location, samples = maxSamples]
                                              {
                                                  written->result = reading (location, written->audio, samples);
                                              });

            if (read->job == nullptr)
                return {};

            reads.push_back (read);
        }

        mayWait = wait == Wait::toDeadline && ! archiveHangs (location.archive, now);
    }

    if (! read->hasEnded() && mayWait)
        worker.awaitBounded (read->job, read->timeLeft (juce::Time::getMillisecondCounter()));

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

int EntryReads::numRunning() const
{
    const juce::ScopedLock sl (lock);
    return numRunningLocked();
}

std::shared_ptr<EntryReads::Read> EntryReads::find (const IrEntryReader::Location& location) const
{
    const auto found = std::find_if (reads.begin(), reads.end(), [&] (const auto& read) { return read->reads (location); });
    return found != reads.end() ? *found : nullptr;
}

int EntryReads::numRunningLocked() const
{
    return (int) std::count_if (reads.begin(), reads.end(), [] (const auto& read) { return ! read->hasEnded(); });
}

bool EntryReads::archiveHangs (const juce::File& archive, juce::uint32 now) const
{
    return std::any_of (reads.begin(), reads.end(), [&] (const auto& read)
    {
        return read->location.archive == archive && ! read->hasEnded() && read->timeLeft (now) == 0;
    });
}
