#pragma once

#include "library/SafeFile.h"

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/** The one way in for XML that comes from outside the program: host state blocks, preset files
    and the preset index "files.xml".

    JUCE's XML parser trusts its input: invalid UTF-8 makes it read past its buffer, entities that
    refer to each other or elements nested thousands deep overflow the stack, a processing
    instruction in the wrong place makes it loop for ever, and a DOCTYPE can make it open other
    files. So no outside text reaches it before passing a gate that accepts only the shape of the
    program's own documents:

    - at most a fixed number of bytes, valid UTF-8 without NUL characters;
    - an optional leading XML declaration, then exactly one element, then only white space;
    - elements with ASCII names and quoted attributes, each end tag naming its start tag, nested
      no deeper than a fixed limit;
    - no DOCTYPE, comment, CDATA section or other processing instruction, and no text between
      elements (the program's documents hold elements and attributes only);
    - references only as JUCE writes them: &amp; &lt; &gt; &quot; &apos; and numeric character
      references to a Unicode scalar value.

    Text that passes is parsed from memory, never through an input source that could open a file.
    Anything that fails gives no element, which callers treat as an unreadable file or block.

    Any thread; nothing is shared.
*/
namespace SafeXml
{
    struct Limits
    {
        size_t maximumBytes;
        int maximumDepth;   // the document element is at depth 1
    };

    /** A state block's text: "parametros" with one "PARAM" per parameter. A state is about 2 kB. */
    inline constexpr Limits stateLimits { 64 * 1024, 4 };

    /** "files.xml": one level per preset folder below the three kind trees. */
    inline constexpr Limits indexLimits { 8 * 1024 * 1024, 32 };

    /** True when the text has the shape described above. */
    bool passesGate (const char* text, size_t numBytes, Limits limits);

    /** The document element of text that passes the gate and parses, otherwise nullptr. */
    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes, Limits limits);

    /** What juce::AudioProcessor::getXmlFromBinary reads from a state block (the "VC2!" magic, a
        positive length, then that many bytes of text or as many as there are), through the gate
        with stateLimits. The block's terminating zero bytes are not part of the text.
    */
    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, size_t numBytes);

    /** The tag name of the document element of text that passes the gate, otherwise empty.
        Nothing is built from the rest of the document: JUCE keeps every attribute name it parses
        in a global string pool whose insertions cost time in proportion to its size, so a few
        megabytes of distinct names would take minutes to parse.
    */
    juce::String documentElementName (const char* text, size_t numBytes, Limits limits);

    /** Reads a whole file of at most maximumBytes into the block, opened through SafeFile. False,
        with the block empty, when the file cannot be opened, is not a regular file (a pipe, a
        device, a folder), is a link where links are refused, or is larger.
    */
    bool readFileWithLimit (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& destination,
                            SafeFile::Links links = SafeFile::Links::follow);

    /** A file read with the limit and parsed through the gate, or nullptr. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Limits limits,
                                                 SafeFile::Links links = SafeFile::Links::follow);

    /** The largest state block parseStateBlock accepts: its header, text and terminator. */
    inline constexpr size_t maximumStateBlockBytes = stateLimits.maximumBytes + 9;
}
