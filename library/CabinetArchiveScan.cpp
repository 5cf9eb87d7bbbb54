#include "library/CabinetArchiveScan.h"
#include "library/CabinetArchiveFile.h"
#include "library/ZipEntryNames.h"

#include <algorithm>

namespace
{
    constexpr int endingLength = 7;
    constexpr int fallbackPrefixLength = 8;
    constexpr int entriesPerMicrophone = 1 + CabinetTables::numPositions;

    /** An archive's entry names, read from its central directory through the file that was
        opened and checked, and that file's identity. No names when it is not a readable ZIP file
        within the archive limits. */
    struct ArchiveNames
    {
        explicit ArchiveNames (const CabinetArchiveFile::Opened& opened)
            : names (opened ? ZipEntryNames (*opened.stream, opened.endRecord) : ZipEntryNames()),
              identity (opened ? opened.stream->getIdentity() : SafeFile::Identity()) {}

        ZipEntryNames names;
        SafeFile::Identity identity;
    };

    bool startsWith (std::string_view text, std::string_view prefix)
    {
        return text.substr (0, prefix.size()) == prefix;
    }

    /** The token of a position entry: the text behind its microphone folder without the last 7
        characters. Nothing when the text is shorter than the ending. */
    std::optional<juce::String> tokenOf (std::string_view rest)
    {
        // The usual case: an ASCII ending, whose 7 characters are 7 bytes.
        if (rest.size() >= endingLength
            && std::all_of (rest.end() - endingLength, rest.end(), [] (char c) { return (unsigned char) c < 0x80; }))
            return juce::String::fromUTF8 (rest.data(), (int) (rest.size() - endingLength));

        const auto text = juce::String::fromUTF8 (rest.data(), (int) rest.size());

        if (text.length() < endingLength)
            return {};

        return text.dropLastCharacters (endingLength);
    }

    /** Reads the 117 position entries that follow a microphone folder entry at folderIndex.
        False when the block is cut short or an entry does not belong to the folder. */
    bool readPositionTokens (const ZipEntryNames& names, int folderIndex, ScannedCabinet::Microphone& mic)
    {
        if (folderIndex + CabinetTables::numPositions >= names.size())
            return false;

        const auto folder = names.bytes (folderIndex);

        for (int t = 0; t < CabinetTables::numPositions; ++t)
        {
            const auto name = names.bytes (folderIndex + 1 + t);

            if (! startsWith (name, folder))
                return false;

            auto token = tokenOf (name.substr (folder.size()));

            if (! token)
                return false;

            mic.tokens[(size_t) t] = std::move (*token);
        }

        mic.available = true;
        mic.entryOffset = folderIndex;
        return true;
    }

    /** The text between the first "/" at or after `from` and the last character. */
    juce::String microphoneNameOf (const juce::String& folderEntry, int from)
    {
        const auto slash = folderEntry.indexOfChar (from, '/');

        if (slash < 0 || slash + 1 >= folderEntry.length())
            return {};

        return folderEntry.substring (slash + 1, folderEntry.length() - 1);
    }

    int fallbackFolderIndex (int cabinetIndex)
    {
        switch (cabinetIndex)
        {
            case 11: return 1;
            case 23: return 238;
            case 18: return 475;
            default: return -1;
        }
    }
}

std::optional<ScannedCabinet> walkOwnArchive (const juce::File& archive)
{
    return walkOwnArchive (CabinetArchiveFile::open (archive));
}

std::optional<ScannedCabinet> walkOwnArchive (const CabinetArchiveFile::Opened& archive)
{
    const ArchiveNames opened (archive);
    const auto& names = opened.names;
    const auto firstName = names.name (0);

    if (! firstName.endsWithChar ('/'))
        return {};

    ScannedCabinet cabinet;
    cabinet.archiveIdentity = opened.identity;
    cabinet.archiveName = firstName.dropLastCharacters (1);
    cabinet.index = getCabinetIndexFromFileName (cabinet.archiveName);

    if (cabinet.index < 0)
        return {};

    // As many microphone blocks as whole groups of 117 entries. An entry whose microphone is not in
    // the table records nothing, and the walk tries the very next entry as a microphone folder.
    const auto numBlocks = names.size() / CabinetTables::numPositions;
    int j = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        ++j;

        if (j >= names.size())
            return {};

        const auto m = getMicrophoneIndex (microphoneNameOf (names.name (j), 0));

        if (m < 0)
            continue;

        auto& mic = cabinet.microphones[(size_t) m];
        mic = {};

        if (! readPositionTokens (names, j, mic))
            return {};

        j += CabinetTables::numPositions;
    }

    return cabinet;
}

std::optional<ScannedCabinet> walkFallbackArchive (const juce::File& archive, int cabinetIndex)
{
    if (fallbackFolderIndex (cabinetIndex) < 0)
        return {};

    return walkFallbackArchive (CabinetArchiveFile::open (archive), cabinetIndex);
}

std::optional<ScannedCabinet> walkFallbackArchive (const CabinetArchiveFile::Opened& archive, int cabinetIndex)
{
    const auto s = fallbackFolderIndex (cabinetIndex);

    if (s < 0)
        return {};

    const ArchiveNames opened (archive);
    const auto& names = opened.names;

    if (s + 2 * entriesPerMicrophone >= names.size())
        return {};

    const auto cabinetFolder = names.name (s);

    if (cabinetFolder.length() <= fallbackPrefixLength + 1 || ! cabinetFolder.endsWithChar ('/')
        || getCabinetIndexFromFileName (cabinetFolder.substring (fallbackPrefixLength, cabinetFolder.length() - 1)) != cabinetIndex)
        return {};

    ScannedCabinet cabinet;
    cabinet.index = cabinetIndex;
    cabinet.archiveName = getCabinetFileName (cabinetIndex);
    cabinet.usesDefaultArchive = true;
    cabinet.archiveIdentity = opened.identity;

    for (int block = 0; block < 2; ++block)
    {
        const auto j = s + 1 + block * entriesPerMicrophone;
        const auto micFolder = names.name (j);

        if (! micFolder.startsWith (cabinetFolder) || ! micFolder.endsWithChar ('/'))
            return {};

        const auto m = getMicrophoneIndex (microphoneNameOf (micFolder, fallbackPrefixLength));

        if (m < 0)
            return {};

        auto& mic = cabinet.microphones[(size_t) m];
        mic = {};

        if (! readPositionTokens (names, j, mic))
            return {};
    }

    return cabinet;
}
