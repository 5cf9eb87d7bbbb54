#pragma once

#include "library/ZipEndRecord.h"

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

//==============================================================================
/** The entry names of a ZIP archive, in the order and with the indices that juce::ZipFile gives
    them, read from the central directory alone.

    juce::ZipFile also converts every entry's time stamp to local time, which costs a time-zone
    look-up per entry; for a full library of about 50000 entries that dominated the processor's
    construction. This reader follows juce::ZipFile's way of finding and walking the central
    directory step for step, so that an index found here opens the same entry through
    juce::ZipFile, and keeps the names as the directory's raw UTF-8 bytes until asked.

    Only names as the impulse-response library writes them are kept, since the catalogue scan
    takes entry tokens straight from them; an archive with any other name gives no names at all:
    - every name is printable ASCII, at most maximumNameBytes long;
    - a name ending in "/" is a folder entry; no folder lies inside a microphone's folder (one
      whose last part is a name of the microphone table);
    - any other name is a position entry: it lies directly inside the folder entry listed last
      before it, and its own part is an 11-character token of lowercase letters and digits
      followed by a 7-character ending.
    So a token the scan takes from behind a microphone folder is exactly a token as the library
    writes it.

    An unreadable or damaged archive gives fewer names or none, and so does one whose directory
    claims more than maximumDirectoryBytes. Any thread; each object is used by one thread.
*/
class ZipEntryNames
{
public:
    /** No names. */
    ZipEntryNames() = default;

    explicit ZipEntryNames (juce::InputStream& archive);

    /** The names read through the end record already found in the archive (ZipEndRecord::find). */
    ZipEntryNames (juce::InputStream& archive, const ZipEndRecord::Location& endRecord);

    /** No names when the file cannot be opened. */
    explicit ZipEntryNames (const juce::File& archive);

    int size() const noexcept { return (int) spans.size(); }

    /** The raw UTF-8 bytes of the name of entry i (0 <= i < size()). */
    std::string_view bytes (int i) const noexcept;

    /** The name of entry i as text; empty outside 0..size()-1. */
    juce::String name (int i) const;

    /** Every name as text. */
    juce::StringArray toStringArray() const;

    /** A full library's largest archive has 1417 entries of names below 100 bytes: its directory
        takes a fraction of this. */
    static constexpr size_t maximumDirectoryBytes = 1024 * 1024;
    static constexpr size_t maximumNameBytes = 255;
    static constexpr size_t tokenLength = 11, endingLength = 7;

private:
    void read (juce::InputStream&, const ZipEndRecord::Location&);
    bool followsLibraryNaming() const;

    juce::MemoryBlock directory;
    std::vector<std::pair<size_t, size_t>> spans;   // offset and length of each name in directory

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZipEntryNames)
};
