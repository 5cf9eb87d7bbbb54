#include "library/IrEntryReader.h"
#include "library/CabinetArchiveFile.h"
#include "library/CanonicalEntry.h"
#include "library/FlacEntryDecoder.h"
#include "library/IrEntryHeader.h"
#include "library/CabinetTables.h"
#include "library/CiphManager.h"
#include "library/CipherKey.h"
#include "library/ReplacedArchive.h"
#include "library/XorDecryptionStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    // The entry's bytes in the clear. Reading stops at the size the central directory gives, one
    // byte past the size limit (so that decode refuses a larger entry rather than a cut one), or at
    // the first read that returns nothing, so neither a damaged stream that never reports its end
    // nor an entry that lies about its size can hang the load or make it allocate without bound.
    bool readDecipheredEntry (juce::ZipFile& archive, int entryIndex, juce::MemoryBlock& bytes)
    {
        const auto* entry = archive.getEntry (entryIndex);

        if (entry == nullptr)
            return false;

        std::unique_ptr<juce::InputStream> entryStream (archive.createStreamForEntry (entryIndex));

        if (entryStream == nullptr)
            return false;

        const auto limit = juce::jlimit ((juce::int64) 0, IrEntryReader::maximumEntryBytes + 1, (juce::int64) entry->uncompressedSize);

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

    template <typename Format>
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::MemoryBlock& file)
    {
        Format format;
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
    }

    // Only the reader of the container the check accepted: bytes accepted as RIFF never reach the
    // Ogg reader, whose work on foreign bytes nothing bounds. FLAC has a decoder of its own.
    std::unique_ptr<juce::AudioFormatReader> createReader (const juce::MemoryBlock& bytes, const IrEntryHeader::Layout& layout)
    {
        using IrEntryHeader::Container;

        switch (layout.container)
        {
            case Container::wav:  return openReader<juce::WavAudioFormat> (CanonicalEntry::rebuild (bytes.getData(), layout));
            case Container::aiff: return openReader<juce::AiffAudioFormat> (CanonicalEntry::rebuild (bytes.getData(), layout));
            case Container::ogg:  return openReader<juce::OggVorbisAudioFormat> (bytes);
            case Container::flac: break;
        }

        return {};
    }

    // An Ogg stream has to show a length, and one that an impulse response can have. WAV and AIFF
    // lengths follow from sound data the check has bounded; an empty one decodes to silence.
    bool hasPlausibleShape (const juce::AudioFormatReader& reader, const IrEntryHeader::Layout& layout)
    {
        const auto minimumLength = layout.container == IrEntryHeader::Container::ogg ? 1 : 0;

        return (reader.numChannels == 1 || reader.numChannels == 2) && reader.sampleRate > 0.0
            && reader.lengthInSamples >= minimumLength && (juce::uint64) reader.lengthInSamples <= IrEntryHeader::maximumFrames;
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

juce::File IrEntryReader::archiveFor (int cabinetIndex) const
{
    if ((*cabinetUsesDefaultArchive)[cabinetIndex])
        return irFolder->getChildFile ("DEFAULT.cab");

    return irFolder->getChildFile (getCabinetFileName (cabinetIndex) + ".cab");
}

std::optional<IrEntryReader::Location> IrEntryReader::locate (int cabinetIndex, int microphoneIndex, const juce::String& positionId) const
{
    const auto entryIndex = findEntryIndex (cabinetIndex, microphoneIndex, positionId);

    if (entryIndex < 0)
        return {};

    Location location { archiveFor (cabinetIndex), entryIndex, {}, {} };

    // The load carries what the catalogue holds for the cabinet by value, since it may go on after
    // the catalogue has gone.
    if (archiveIdentities != nullptr)
    {
        location.scannedArchive = juce::isPositiveAndBelow (cabinetIndex, archiveIdentities->size())
                                    ? archiveIdentities->getReference (cabinetIndex) : SafeFile::Identity {};

        if (cataloguedCabinets != nullptr && juce::isPositiveAndBelow (cabinetIndex, cataloguedCabinets->size()))
            location.catalogued = cataloguedCabinets->getReference (cabinetIndex);
    }

    return location;
}

IrEntryReader::Result IrEntryReader::read (int cabinetIndex, int microphoneIndex, const juce::String& positionId,
                                           juce::AudioBuffer<float>& destination, int maxSamples) const
{
    const auto location = locate (cabinetIndex, microphoneIndex, positionId);

    if (! location)
        return Result::unavailable;

    return readAt (*location, destination, maxSamples);
}

IrEntryReader::Result IrEntryReader::readAt (const Location& location, juce::AudioBuffer<float>& destination, int maxSamples)
{
    // The archive is opened within the scan's limits. A file put in place of the one the scan
    // walked (a sync tool's copy, a restored backup) is walked as the scan walks it and read only
    // when it holds what the catalogue says at the same entries; anything else (another layout,
    // another cabinet's archive, a damaged file, a pipe, a file far larger) is unavailable until
    // the next scan.
    const auto opened = CabinetArchiveFile::open (location.archive);

    if (! opened)
        return Result::unavailable;

    if (location.scannedArchive
        && ! (location.scannedArchive->isKnown() && *location.scannedArchive == opened.stream->getIdentity())
        && ! ReplacedArchive::holds (location.archive, opened, location.catalogued))
        return Result::unavailable;

    juce::SubregionStream archiveBytes (opened.stream.get(), 0, opened.endRecord.archiveBytes, false);
    juce::ZipFile archive (archiveBytes);

    juce::MemoryBlock bytes;

    if (! readDecipheredEntry (archive, location.entryIndex, bytes))
        return Result::unavailable;

    return decode (bytes, destination, maxSamples);
}

IrEntryReader::Result IrEntryReader::decode (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& destination, int maxSamples)
{
    if ((juce::int64) bytes.getSize() > maximumEntryBytes)
        return Result::undecodable;

    // The header is checked before any format reader exists, since the readers do unbounded work
    // in their constructors on what a header claims.
    const auto layout = IrEntryHeader::check (bytes.getData(), bytes.getSize());

    if (! layout)
        return Result::undecodable;

    if (layout->container == IrEntryHeader::Container::flac)
        return FlacEntryDecoder::decode (bytes.getData(), bytes.getSize(), IrEntryHeader::maximumFrames, destination, maxSamples)
                 ? Result::decoded : Result::undecodable;

    const auto reader = createReader (bytes, *layout);

    if (reader == nullptr || ! hasPlausibleShape (*reader, *layout))
        return Result::undecodable;

    destination.setSize (1, maxSamples, false, true, true);
    destination.clear();

    const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxSamples, reader->lengthInSamples);
    reader->read (&destination, 0, length, 0, true, false);
    return Result::decoded;
}
