#pragma once

#include "dsp/DSPmain.h"

#include <atomic>
#include <memory>

//==============================================================================
/** An entry reading for which the archives named hang, as a share or a disk that stops answering
    does: a read of one of them stays inside until the test lets the archives answer again; every
    other archive reads at once. It counts the reads that entered and those still inside, and the
    most that were inside at once. Shared with the reads for as long as either lives, since reads
    that are not waited for outlive the engine.
*/
struct HangingArchives
{
    struct State
    {
        juce::StringArray hangingNames;   // set before the reading is handed to the engine
        juce::WaitableEvent answer { true }, entered { true }, allLeft { true };
        std::atomic<int> inside { 0 }, started { 0 }, mostInside { 0 };
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    /** The archives with these file names hang. */
    explicit HangingArchives (std::initializer_list<juce::String> fileNames)
    {
        for (const auto& name : fileNames)
            state->hangingNames.add (name);
    }

    ~HangingArchives() { answer(); }

    DSPmain::EntryReading reading() const
    {
        return [s = state] (const IrEntryReader::Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
        {
            if (s->hangingNames.contains (location.archive.getFileName()))
            {
                const auto now = ++s->inside;
                ++s->started;

                for (auto most = s->mostInside.load(); now > most && ! s->mostInside.compare_exchange_weak (most, now);)
                {
                }

                s->allLeft.reset();
                s->entered.signal();
                s->answer.wait();

                if (--s->inside == 0)
                    s->allLeft.signal();
            }

            return IrEntryReader::readAt (location, destination, maxSamples);
        };
    }

    /** The archives answer again: the reads inside go on, and those to come do not hang. */
    void answer() const { state->answer.signal(); }

    /** Waits until a read has entered a hanging archive; false after a minute. */
    bool waitForARead() const { return state->entered.wait (60000); }
};
