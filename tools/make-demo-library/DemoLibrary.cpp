/*
 * Builds the demo impulse-response library: each CabinetPlan becomes an archive of synthesised
 * responses with one microphone block per listed name. install writes "DEFAULT.cab" from
 * fallbackPlan and one "<cabinet file name>.cab" per ownArchivePlan entry into a folder. Jobs run
 * on a pool of threads that draw indices from a shared atomic counter, each job writing through a
 * ".partial" sibling and recording its file name in its own Outcome slot. The slots are merged in
 * job order once every thread has joined, and archives that already exist are skipped, never
 * overwritten.
 */
#include "DemoLibrary.h"
#include "CabinetSynth.h"

#include "archive/IrArchiveWriter.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <atomic>
#include <map>
#include <thread>

namespace DemoLibrary
{
namespace
{
    /** One microphone block: all 117 responses, scaled together so the loudest peak of the set is
        0.5 and the level differences between positions stay. */
    IrArchiveWriter::Microphone makeMicrophone (int cabinet, const juce::String& name)
    {
        const auto m = getMicrophoneIndex (name);
        jassert (m >= 0);

        // Shared so the lambda in mic.audio keeps the responses alive after this returns, and
        // every copy of the Microphone reads the same map.
        auto responses = std::make_shared<std::map<juce::String, juce::AudioBuffer<float>>>();
        float loudest = 0.0f;

        for (const auto& positionId : IrArchiveWriter::allPositionIds())
        {
            auto buffer = CabinetSynth::synthesise (cabinet, m, positionId);
            loudest = juce::jmax (loudest, buffer.getMagnitude (0, buffer.getNumSamples()));
            responses->emplace (positionId, std::move (buffer));
        }

        for (auto& [id, buffer] : *responses)
            buffer.applyGain (loudest > 0.0f ? 0.5f / loudest : 0.0f);

        IrArchiveWriter::Microphone mic;
        mic.name = name;
        // The seed is distinct for each cabinet and microphone pair while m stays below 100; e.g.
        // cabinet 23 with m = 8 gives 2308.
        mic.tokens = IrArchiveWriter::shuffledTokenOrder (cabinet * 100 + m);
        // at throws for a position id that was not synthesised above.
        mic.audio = [responses] (const juce::String& positionId) { return responses->at (positionId); };
        return mic;
    }

    IrArchiveWriter::Cabinet makeCabinet (const CabinetPlan& plan)
    {
        IrArchiveWriter::Cabinet cabinet;
        cabinet.folderName = getCabinetFileName (plan.cabinet);

        for (const auto& name : plan.microphones)
            cabinet.microphones.push_back (makeMicrophone (plan.cabinet, name));

        return cabinet;
    }

    IrArchiveWriter::Options archiveOptions()
    {
        IrArchiveWriter::Options options;
        options.compressionLevel = 6;
        options.bitsPerSample = 16;
        options.sampleRate = CabinetSynth::sampleRate;
        return options;
    }

    /** Writes through a temporary file, so an interrupted run leaves no half archive under the
        real name, and never replaces a file that exists. */
    void installArchive (const juce::File& target, const std::function<bool (const juce::File&)>& write, Outcome& outcome)
    {
        if (target.exists())
        {
            outcome.skipped.add (target.getFileName());
            return;
        }

        // A sibling in the same folder, so the move below stays within one directory.
        const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
        // The target is checked again in case it appeared while writing; the move happens only
        // after a successful write.
        const auto ok = write (temporary) && ! target.exists() && temporary.moveFileTo (target);
        // Removes whatever a failed write or refused move left; after a successful move nothing is
        // left under this name.
        temporary.deleteFile();

        (ok ? outcome.written : outcome.failed).add (target.getFileName());
    }
}

//==============================================================================
const std::vector<CabinetPlan>& fallbackPlan()
{
    // The default settings use "57" on cabinet 18 and "545D" on cabinet 23.
    static const std::vector<CabinetPlan> plan = {
        { 11, { "57", "421M" } },
        { 23, { "545D", "57" } },
        { 18, { "57", "906" } },
    };
    return plan;
}

const std::vector<CabinetPlan>& ownArchivePlan()
{
    // Every other cabinet, each with "57" and at least one more microphone; the shipped presets
    // use only these pairs.
    static const std::vector<CabinetPlan> plan = {
        { 0,  { "57", "421M", "160" } },
        { 1,  { "57", "122" } },
        { 2,  { "57", "545D" } },
        { 3,  { "57", "906", "122" } },
        { 4,  { "57", "87" } },
        { 5,  { "57", "545D" } },
        { 6,  { "57", "545D" } },
        { 7,  { "57", "441" } },
        { 8,  { "57", "545D" } },
        { 9,  { "57", "VR2" } },
        { 10, { "57", "421V", "FH", "545D" } },
        { 12, { "57", "545D" } },
        { 13, { "57", "184" } },
        { 14, { "57", "421M" } },
        { 15, { "57", "906" } },
        { 16, { "57", "545D" } },
        { 17, { "57", "160" } },
        { 19, { "57", "122" } },
        { 20, { "57", "87" } },
        { 21, { "57", "87", "441", "VR2" } },
        { 22, { "57", "545D" } },
        { 24, { "57", "545D" } },
        { 25, { "57", "421V" } },
        { 26, { "57", "FH" } },
        { 27, { "57", "421M" } },
        { 28, { "57", "545D" } },
        { 29, { "57", "545D", "184" } },
        { 30, { "57", "906" } },
        { 31, { "57", "441" } },
        { 32, { "57", "545D" } },
        { 33, { "57", "184" } },
        { 34, { "57", "87" } },
    };
    return plan;
}

Outcome install (const juce::File& folder)
{
    Outcome outcome;

    // Without the folder nothing is attempted, and the folder itself is the one failure reported.
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        outcome.failed.add (folder.getFullPathName());
        return outcome;
    }

    const auto options = archiveOptions();

    // One job per archive; each writes only its own file, so they run on every core at once.
    // The fallback archive, the largest, goes first.
    std::vector<std::pair<juce::File, std::function<bool (const juce::File&)>>> jobs;

    jobs.emplace_back (folder.getChildFile ("DEFAULT.cab"), [options] (const juce::File& file)
    {
        const auto& plan = fallbackPlan();
        IrArchiveWriter::DefaultArchive archive;
        // The indices follow fallbackPlan's order: 11, 23, 18.
        archive.cabinet11 = makeCabinet (plan[0]);
        archive.cabinet23 = makeCabinet (plan[1]);
        archive.cabinet18 = makeCabinet (plan[2]);
        return IrArchiveWriter::writeDefaultArchive (file, archive, options);
    });

    for (const auto& plan : ownArchivePlan())
        jobs.emplace_back (folder.getChildFile (getCabinetFileName (plan.cabinet) + ".cab"), [plan, options] (const juce::File& file)
        {
            return IrArchiveWriter::writeOwnArchive (file, makeCabinet (plan), options);
        });

    // One Outcome per job, so threads never touch the same lists and no lock is needed.
    std::vector<Outcome> outcomes (jobs.size());
    std::atomic<size_t> nextJob { 0 };

    const auto runJobs = [&]
    {
        // Each post-increment hands one index to exactly one thread; a thread stops once it draws
        // an index past the last of the 33 jobs.
        for (auto j = nextJob++; j < jobs.size(); j = nextJob++)
            installArchive (jobs[j].first, jobs[j].second, outcomes[j]);
    };

    std::vector<std::thread> threads;
    // Clamped to between one and the number of jobs; e.g. 8 CPUs give 8 threads, of which the
    // calling thread is one, so 7 are started below.
    const auto numThreads = (size_t) juce::jlimit (1, (int) jobs.size(), juce::SystemStats::getNumCpus());

    for (size_t t = 1; t < numThreads; ++t)
        threads.emplace_back (runJobs);

    runJobs();

    // Joined before outcomes are read, so every job's result is complete.
    for (auto& thread : threads)
        thread.join();

    // Reported in plan order, whichever job finished first.
    for (const auto& o : outcomes)
    {
        outcome.written.addArray (o.written);
        outcome.skipped.addArray (o.skipped);
        outcome.failed.addArray (o.failed);
    }

    return outcome;
}

juce::File programIrFolder()
{
    // The "IRfiles" folder under the processor's impulse-response root.
    return PluginAudioProcessor::getIrRootFolder().getChildFile ("IRfiles");
}
}
