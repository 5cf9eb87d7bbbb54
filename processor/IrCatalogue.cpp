/*
 * Fills the processor's per-cabinet tables (archive name and identity, microphone availability,
 * entry offsets and position tokens) from scanned impulse-response archives. resetCatalogue gives
 * every table one row per cabinet, with nested per-microphone and per-position entries.
 * scanCabinetArchives then tries, for each cabinet index, the cabinet's own archive in the IR
 * folder and otherwise the shared fallback archive. Each successful walk passes through
 * commitCabinet, which overwrites all of that cabinet's rows. commitCabinet reaches the nested
 * rows by getReference, so the tables need resetCatalogue's shape before a scan.
 */
#include "library/CabinetArchiveScan.h"
#include "library/CabinetTables.h"
#include "processor/PluginProcessor.h"

namespace
{
    // A commit replaces the cabinet's whole record, so a cabinet never mixes offsets and tokens
    // from two archives (possible when two archives name the same cabinet folder).
    void commitCabinet (PluginAudioProcessor& p, const ScannedCabinet& cabinet)
    {
        using namespace CabinetTables;

        const auto c = cabinet.index;

        // The index comes from the scanned record; one outside the tables asserts in debug builds
        // and is dropped rather than written.
        if (! juce::isPositiveAndBelow (c, numCabinets))
        {
            jassertfalse;
            return;
        }

        p.cabinetAvailable.set (c, true);
        p.cabinetArchiveNames.set (c, cabinet.archiveName);
        p.cabinetUsesDefaultArchive.set (c, cabinet.usesDefaultArchive);
        p.cabinetArchiveIdentities.set (c, cabinet.archiveIdentity);
        p.cataloguedCabinets.set (c, CataloguedCabinet::of (cabinet));

        for (int m = 0; m < numMicrophones; ++m)
        {
            // An unavailable microphone gets offset 0 and empty tokens, so nothing from an earlier
            // commit of the same cabinet survives in its rows.
            const auto& mic = cabinet.microphones[(size_t) m];
            p.microphoneAvailable.getReference (c).set (m, mic.available);
            p.microphoneEntryOffsets.getReference (c).set (m, mic.available ? mic.entryOffset : 0);

            auto& tokens = p.positionTokens.getReference (c).getReference (m);

            for (int t = 0; t < numPositions; ++t)
                tokens.set (t, mic.available ? mic.tokens[(size_t) t] : juce::String());
        }
    }
}

void PluginAudioProcessor::resetCatalogue()
{
    using namespace CabinetTables;

    // clearQuick empties each table but keeps its storage; the loops below refill exactly
    // numCabinets rows, so later lookups by cabinet, microphone and position index land on
    // existing entries.
    cabinetUsesDefaultArchive.clearQuick();
    cabinetArchiveNames.clearQuick();
    cabinetAvailable.clearQuick();
    microphoneAvailable.clearQuick();
    microphoneEntryOffsets.clearQuick();
    positionTokens.clearQuick();
    cabinetArchiveIdentities.clearQuick();
    cataloguedCabinets.clearQuick();

    juce::Array<bool> noMicrophones;
    juce::Array<int> noOffsets;
    juce::Array<juce::StringArray> noTokens;
    juce::StringArray emptyTokens;

    // Templates are built bottom up: numPositions empty tokens, copied into each of numMicrophones
    // rows, and that set copied into every cabinet.
    for (int i = 0; i < numPositions; ++i)
        emptyTokens.add ({});

    for (int m = 0; m < numMicrophones; ++m)
    {
        noMicrophones.add (false);
        noOffsets.add (0);
        noTokens.add (emptyTokens);
    }

    for (int c = 0; c < numCabinets; ++c)
    {
        cabinetUsesDefaultArchive.add (false);
        cabinetArchiveNames.add ({});
        cabinetAvailable.add (false);
        microphoneAvailable.add (noMicrophones);
        microphoneEntryOffsets.add (noOffsets);
        positionTokens.add (noTokens);
        cabinetArchiveIdentities.add ({});
        cataloguedCabinets.add ({});
    }
}

void PluginAudioProcessor::scanCabinetArchives()
{
    using namespace CabinetTables;

    const auto fallbackArchive = irFolder.getChildFile ("DEFAULT.cab");

    // A cabinet whose walk fails, or that has neither archive, is never committed and keeps
    // whatever row it already had.
    for (int r = 0; r < numCabinets; ++r)
    {
        const auto ownArchive = irFolder.getChildFile (getCabinetFileName (r) + ".cab");

        // Whatever exists under the cabinet's own archive name decides for it, even when it turns
        // out to be damaged: the fallback archive only serves cabinets with nothing of their own.
        if (ownArchive.exists())
        {
            if (auto walked = walkOwnArchive (ownArchive))
                commitCabinet (*this, *walked);

            continue;
        }

        // The fallback walk is given the cabinet index, because a single shared file is consulted
        // for every cabinet without its own archive.
        if (fallbackArchive.exists())
            if (auto walked = walkFallbackArchive (fallbackArchive, r))
                commitCabinet (*this, *walked);
    }
}
