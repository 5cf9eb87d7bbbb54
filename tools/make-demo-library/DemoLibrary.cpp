#include "DemoLibrary.h"
#include "CabinetSynth.h"

#include "archive/IrArchiveWriter.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

#include <map>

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
        mic.tokens = IrArchiveWriter::shuffledTokenOrder (cabinet * 100 + m);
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
        options.bitsPerSample = 24;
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

        const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
        const auto ok = write (temporary) && ! target.exists() && temporary.moveFileTo (target);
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
    static const std::vector<CabinetPlan> plan = {
        { 0,  { "57", "421M", "160" } },
        { 3,  { "57", "906", "122" } },
        { 10, { "57", "421V", "FH", "545D" } },
        { 21, { "57", "87", "441", "VR2" } },
        { 29, { "57", "184", "421M" } },
    };
    return plan;
}

Outcome install (const juce::File& folder)
{
    Outcome outcome;

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        outcome.failed.add (folder.getFullPathName());
        return outcome;
    }

    const auto options = archiveOptions();

    installArchive (folder.getChildFile ("DEFAULT.cab"), [&] (const juce::File& file)
    {
        const auto& plan = fallbackPlan();
        IrArchiveWriter::DefaultArchive archive;
        archive.cabinet11 = makeCabinet (plan[0]);
        archive.cabinet23 = makeCabinet (plan[1]);
        archive.cabinet18 = makeCabinet (plan[2]);
        return IrArchiveWriter::writeDefaultArchive (file, archive, options);
    }, outcome);

    for (const auto& plan : ownArchivePlan())
        installArchive (folder.getChildFile (getCabinetFileName (plan.cabinet) + ".cab"), [&] (const juce::File& file)
        {
            return IrArchiveWriter::writeOwnArchive (file, makeCabinet (plan), options);
        }, outcome);

    return outcome;
}

juce::File programIrFolder()
{
    return PluginAudioProcessor::getIrRootFolder().getChildFile ("IRfiles");
}
}
