/*
 * Reads a ZIP archive's entry names from its central directory, located through ZipEndRecord::find
 * unless the caller passes a record it already found. read copies everything from the directory's
 * offset to the end of the stream into one block, walks the entries the record claims, and keeps
 * each name only as an offset and length into that block. If any name fails followsLibraryNaming,
 * the spans and the block are both dropped. bytes, name and toStringArray all read from that
 * block, which is left unchanged once read returns.
 */
#include "library/ZipEntryNames.h"
#include "library/CabinetTables.h"

#include <algorithm>
#include <unordered_set>

namespace
{
    juce::uint16 littleEndianShort (const char* p) { return juce::ByteOrder::littleEndianShort (p); }

    bool isPrintableAscii (std::string_view text)
    {
        return std::all_of (text.begin(), text.end(), [] (char c) { return c >= 0x20 && c <= 0x7e; });
    }

    bool isTokenCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }

    /** A folder entry whose last part names a microphone of the table. */
    bool isMicrophoneFolder (std::string_view folder)
    {
        // Assumes the trailing slash; with no other slash, rfind gives npos, and npos + 1 wraps to
        // 0, so both "a/mic/" and "mic/" yield "mic".
        const auto withoutSlash = folder.substr (0, folder.size() - 1);
        const auto lastPart = withoutSlash.substr (withoutSlash.rfind ('/') + 1);
        return getMicrophoneIndex (juce::String (lastPart.data(), lastPart.size())) >= 0;
    }
}

ZipEntryNames::ZipEntryNames (juce::InputStream& archive)
    : ZipEntryNames (archive, ZipEndRecord::find (archive))
{
}

ZipEntryNames::ZipEntryNames (juce::InputStream& archive, const ZipEndRecord::Location& endRecord)
{
    read (archive, endRecord);
}

ZipEntryNames::ZipEntryNames (const juce::File& archive)
{
    juce::FileInputStream in (archive);

    if (in.openedOk())
        read (in, ZipEndRecord::find (in));
}

void ZipEntryNames::read (juce::InputStream& in, const ZipEndRecord::Location& endRecord)
{
    const auto numEntries = endRecord.numEntries;
    const auto directoryPos = endRecord.directoryOffset;

    // An offset of 0, given when no record was found, is accepted and makes the whole stream the
    // directory.
    if (directoryPos < 0 || directoryPos >= in.getTotalLength())
        return;

    // The end record itself is read too; the walk below stops after the claimed number of entries,
    // not at a size.
    const auto size = (size_t) (in.getTotalLength() - directoryPos);

    // A larger "directory" is a damaged or hostile file in the shared folder, which is not worth
    // holding in memory.
    if (size > maximumDirectoryBytes)
        return;

    in.setPosition (directoryPos);

    if (in.readIntoMemoryBlock (directory, (ssize_t) size) != size)
        return;

    spans.reserve ((size_t) numEntries);
    size_t pos = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        // A header or name cut off by the end of the stream ends the walk and keeps the entries
        // read so far.
        if (pos + 46 > size)
            break;

        const auto* header = static_cast<const char*> (directory.getData()) + pos;
        // Each header has 46 fixed bytes, with the name's length at offset 28 and the extra
        // field's and comment's lengths at 30 and 32; the step to the next header skips all three.
        const size_t nameLength = littleEndianShort (header + 28);

        if (pos + 46 + nameLength > size)
            break;

        spans.emplace_back (pos + 46, nameLength);
        pos += 46u + nameLength + littleEndianShort (header + 30) + littleEndianShort (header + 32);
    }

    if (! followsLibraryNaming())
    {
        spans.clear();
        directory.reset();
    }
}

bool ZipEntryNames::followsLibraryNaming() const
{
    std::string_view lastFolder;
    std::unordered_set<std::string_view> microphoneFolders;

    for (int i = 0; i < size(); ++i)
    {
        const auto name = bytes (i);

        if (name.empty() || name.size() > maximumNameBytes || ! isPrintableAscii (name))
            return false;

        if (name.back() == '/')
        {
            // Checks each proper prefix that ends in a slash: for "a/b/c/" these are "a/" and
            // "a/b/", never the name itself.
            for (auto slash = name.find ('/'); slash + 1 < name.size(); slash = name.find ('/', slash + 1))
                if (microphoneFolders.count (name.substr (0, slash + 1)) != 0)
                    return false;

            if (isMicrophoneFolder (name))
                microphoneFolders.insert (name);

            lastFolder = name;
            continue;
        }

        const auto slash = name.rfind ('/');

        // Only the last folder entry counts, so "f/x" listed after "f/g/" fails even when "f/"
        // came earlier.
        if (slash == std::string_view::npos || name.substr (0, slash + 1) != lastFolder)
            return false;

        const auto own = name.substr (slash + 1);

        // The own part must be exactly 18 bytes, the first 11 of them lowercase letters or digits;
        // the ending's bytes are not checked here.
        if (own.size() != tokenLength + endingLength
            || ! std::all_of (own.begin(), own.begin() + (std::ptrdiff_t) tokenLength, isTokenCharacter))
            return false;
    }

    return true;
}

std::string_view ZipEntryNames::bytes (int i) const noexcept
{
    jassert (juce::isPositiveAndBelow (i, size()));
    const auto& [offset, length] = spans[(size_t) i];
    return { static_cast<const char*> (directory.getData()) + offset, length };
}

juce::String ZipEntryNames::name (int i) const
{
    if (! juce::isPositiveAndBelow (i, size()))
        return {};

    const auto b = bytes (i);
    return juce::String::fromUTF8 (b.data(), (int) b.size());
}

juce::StringArray ZipEntryNames::toStringArray() const
{
    juce::StringArray names;
    names.ensureStorageAllocated (size());

    for (int i = 0; i < size(); ++i)
        names.add (name (i));

    return names;
}
