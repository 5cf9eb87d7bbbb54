#include "library/ZipEntryNames.h"
#include "library/CabinetTables.h"

#include <algorithm>
#include <unordered_set>

namespace
{

    juce::uint16 littleEndianShort (const char* p) { return juce::ByteOrder::littleEndianShort (p); }
    juce::uint32 littleEndianInt (const char* p)   { return juce::ByteOrder::littleEndianInt (p); }

    // The end-of-central-directory record: searched backwards over the last megabyte in steps of
    // its 22-byte size, exactly as juce::ZipFile does, but in a copy of that megabyte read once
    // rather than through a buffered stream that refills for every step back. Returns the
    // directory's offset (0 when none was found) and sets numEntries.
    juce::int64 findCentralDirectory (juce::InputStream& in, int& numEntries)
    {
        const auto length = in.getTotalLength();
        const auto lowestPos = juce::jmax ((juce::int64) 0, length - 1048576);
        const auto tailStart = juce::jmax ((juce::int64) 0, lowestPos - 22);

        juce::MemoryBlock tail;

        if (length <= 0 || ! in.setPosition (tailStart))
            return 0;

        in.readIntoMemoryBlock (tail, (ssize_t) (length - tailStart));
        const auto tailEnd = tailStart + (juce::int64) tail.getSize();

        auto pos = length;
        char buffer[32] = {};

        while (pos > lowestPos)
        {
            pos = juce::jmax ((juce::int64) 0, pos - 22);
            std::memcpy (buffer + 22, buffer, 4);

            if (pos < tailStart || tailEnd - pos < 22)
                return 0;

            std::memcpy (buffer, static_cast<const char*> (tail.getData()) + (pos - tailStart), 22);

            for (int i = 0; i < 22; ++i)
            {
                if (littleEndianInt (buffer + i) == 0x06054b50)
                {
                    in.setPosition (pos + i);
                    in.read (buffer, 22);
                    numEntries = littleEndianShort (buffer + 10);
                    auto offset = (juce::int64) littleEndianInt (buffer + 16);

                    if (offset >= 4)
                    {
                        in.setPosition (offset);

                        // Some archives point just past the directory's first signature.
                        if (in.readInt() != 0x02014b50)
                        {
                            in.setPosition (offset - 4);

                            if (in.readInt() == 0x02014b50)
                                offset -= 4;
                        }
                    }

                    return offset;
                }
            }
        }

        return 0;
    }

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
        const auto withoutSlash = folder.substr (0, folder.size() - 1);
        const auto lastPart = withoutSlash.substr (withoutSlash.rfind ('/') + 1);
        return getMicrophoneIndex (juce::String (lastPart.data(), lastPart.size())) >= 0;
    }
}

ZipEntryNames::ZipEntryNames (juce::InputStream& archive)
{
    read (archive);
}

ZipEntryNames::ZipEntryNames (const juce::File& archive)
{
    juce::FileInputStream in (archive);

    if (in.openedOk())
        read (in);
}

void ZipEntryNames::read (juce::InputStream& in)
{
    int numEntries = 0;
    const auto directoryPos = findCentralDirectory (in, numEntries);

    if (directoryPos < 0 || directoryPos >= in.getTotalLength())
        return;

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
        if (pos + 46 > size)
            break;

        const auto* header = static_cast<const char*> (directory.getData()) + pos;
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
            for (auto slash = name.find ('/'); slash + 1 < name.size(); slash = name.find ('/', slash + 1))
                if (microphoneFolders.count (name.substr (0, slash + 1)) != 0)
                    return false;

            if (isMicrophoneFolder (name))
                microphoneFolders.insert (name);

            lastFolder = name;
            continue;
        }

        const auto slash = name.rfind ('/');

        if (slash == std::string_view::npos || name.substr (0, slash + 1) != lastFolder)
            return false;

        const auto own = name.substr (slash + 1);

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
