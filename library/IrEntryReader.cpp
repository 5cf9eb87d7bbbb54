#include "library/IrEntryReader.h"
#include "library/CabinetArchiveFile.h"
#include "library/IrEntryHeader.h"
#include "library/CabinetTables.h"
#include "library/CiphManager.h"
#include "library/CipherKey.h"
#include "library/XorDecryptionStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    // The entry's bytes in the clear. Reading stops at the size the central directory gives, at the
    // sanity limit, or at the first read that returns nothing, so neither a damaged stream that
    // never reports its end nor an entry that lies about its size can hang the load or make it
    // allocate without bound.
    bool readDecipheredEntry (juce::ZipFile& archive, int entryIndex, juce::MemoryBlock& bytes)
    {
        const auto* entry = archive.getEntry (entryIndex);

        if (entry == nullptr)
            return false;

        std::unique_ptr<juce::InputStream> entryStream (archive.createStreamForEntry (entryIndex));

        if (entryStream == nullptr)
            return false;

        const auto limit = juce::jlimit ((juce::int64) 0, IrEntryReader::maximumEntryBytes, (juce::int64) entry->uncompressedSize);

        XorDecryptionStream deciphered (entryStream, getCipherKey());
        bytes.setSize ((size_t) limit, false);

        juce::int64 total = 0;

        while (total < limit && ! entryStream->isExhausted())
        {
            const auto wanted = (int) juce::jmin ((juce::int64) 8192, limit - total);
            const auto got = deciphered.read (static_cast<char*> (bytes.getData()) + total, wanted);

            if (got <= 0)
                break;

            total += got;
        }

        bytes.setSize ((size_t) total, false);
        return true;
    }
}

int IrEntryReader::findEntryIndex (int cabinetIndex, int microphoneIndex, const juce::String& positionId) const
{
    if (! juce::isPositiveAndBelow (cabinetIndex, juce::jmin (positionTokens->size(), microphoneEntryOffsets->size())))
        return -1;

    const auto& tokensOfCabinet = positionTokens->getReference (cabinetIndex);
    const auto& offsetsOfCabinet = microphoneEntryOffsets->getReference (cabinetIndex);

    if (! juce::isPositiveAndBelow (microphoneIndex, juce::jmin (tokensOfCabinet.size(), offsetsOfCabinet.size())))
        return -1;

    const auto& tokens = tokensOfCabinet.getReference (microphoneIndex);

    for (int k = 0; k < tokens.size(); ++k)
        if (tokens[k].isNotEmpty() && ciphManager->positionForToken (tokens[k]) == positionId)
            return offsetsOfCabinet[microphoneIndex] + 1 + k;

    return -1;
}

bool IrEntryReader::isScannedArchive (int cabinetIndex, const SafeFile::Identity& identity) const
{
    if (archiveIdentities == nullptr)
        return true;

    return juce::isPositiveAndBelow (cabinetIndex, archiveIdentities->size())
        && archiveIdentities->getReference (cabinetIndex).isKnown()
        && archiveIdentities->getReference (cabinetIndex) == identity;
}

juce::File IrEntryReader::archiveFor (int cabinetIndex) const
{
    if ((*cabinetUsesDefaultArchive)[cabinetIndex])
        return irFolder->getChildFile ("DEFAULT.cab");

    return irFolder->getChildFile (getCabinetFileName (cabinetIndex) + ".cab");
}

IrEntryReader::Result IrEntryReader::read (int cabinetIndex, int microphoneIndex, const juce::String& positionId,
                                           juce::AudioBuffer<float>& destination, int maxSamples) const
{
    const auto entryIndex = findEntryIndex (cabinetIndex, microphoneIndex, positionId);

    if (entryIndex < 0)
        return Result::unavailable;

    // The archive is opened within the scan's limits, and only the file the scan walked is read:
    // anything put in its place since (another archive, a pipe, a file far larger) is unavailable
    // until the next scan.
    const auto stream = CabinetArchiveFile::open (archiveFor (cabinetIndex));

    if (stream == nullptr || ! isScannedArchive (cabinetIndex, stream->getIdentity()))
        return Result::unavailable;

    juce::ZipFile archive (*stream);

    juce::MemoryBlock bytes;

    if (! readDecipheredEntry (archive, entryIndex, bytes))
        return Result::unavailable;

    return decode (bytes, destination, maxSamples);
}

IrEntryReader::Result IrEntryReader::decode (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& destination, int maxSamples)
{
    // The header is checked before any format reader exists, since some readers do unbounded work
    // in their constructors on what a header claims.
    if (! IrEntryHeader::isAcceptable (bytes.getData(), bytes.getSize()))
        return Result::undecodable;

    auto* memoryStream = new juce::MemoryInputStream (bytes, false);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto start = memoryStream->getPosition();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.getKnownFormat (i)->createReaderFor (memoryStream, false));

        if (reader != nullptr)
        {
            destination.setSize (1, maxSamples, false, true, true);
            destination.clear();

            const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxSamples, reader->lengthInSamples);
            reader->read (&destination, 0, length, 0, true, false);
            return Result::decoded;
        }

        memoryStream->setPosition (start);
    }

    delete memoryStream;
    return Result::undecodable;
}
