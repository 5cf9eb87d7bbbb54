/*
 * Checks outside XML text against a narrow accepted shape before JUCE may parse it. passesGate
 * makes two passes over the raw bytes: a UTF-8 and NUL check, then Gate, a recursive-descent
 * recognizer whose only state is a position and a depth limit. parse, parseStateBlock, parseFile
 * and documentElementName all call passesGate first. parseStateBlock first strips a state block's
 * header and trailing zeros, and parseFile first reads the bytes through SafeFile.
 */
#include "library/SafeXml.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
    // Walks one code point at a time, and the lead byte fixes how many continuation bytes follow
    // and the smallest value that length may encode. For example E2 82 AC gives extra 2 and value
    // 0x20AC, which is at least 0x800 and passes. The overlong C0 80 decodes to 0, which is below
    // 0x80 and fails.
    bool isValidUtf8WithoutNul (const unsigned char* p, size_t n)
    {
        size_t i = 0;

        while (i < n)
        {
            const auto c = p[i];

            if (c == 0)
                return false;

            if (c < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 value = 0, lowest = 0;

            if      ((c & 0xe0) == 0xc0) { extra = 1; value = c & 0x1fu; lowest = 0x80; }
            else if ((c & 0xf0) == 0xe0) { extra = 2; value = c & 0x0fu; lowest = 0x800; }
            else if ((c & 0xf8) == 0xf0) { extra = 3; value = c & 0x07u; lowest = 0x10000; }
            else return false;

            // At least extra bytes must remain after the lead byte; written this way the
            // subtraction cannot underflow.
            if (n - i <= (size_t) extra)
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto follower = p[i + (size_t) k];

                if ((follower & 0xc0) != 0x80)
                    return false;

                value = (value << 6) | (follower & 0x3fu);
            }

            if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }

    // A recursive-descent reader of the accepted shape. It only says yes or no; JUCE builds the
    // elements afterwards. Its recursion is bounded by the depth limit.
    class Gate
    {
    public:
        Gate (const char* textToRead, size_t numBytes, int depthLimit)
            : text (textToRead, numBytes), maximumDepth (depthLimit) {}

        bool document()
        {
            skipSpace();

            // The declaration must be followed by space or '?', so "<?xml-x" is not taken for one
            // and instead fails in element, because '?' cannot start a name.
            if (startsWith ("<?xml") && (isSpace (at (pos + 5)) || at (pos + 5) == '?'))
            {
                const auto end = text.find ("?>", pos);

                // Nothing after the declaration's own '<' and before "?>" may be another '<', so
                // no markup can hide inside the declaration.
                if (end == std::string_view::npos || text.substr (pos, end - pos).find ('<', 1) != std::string_view::npos)
                    return false;

                pos = end + 2;
                skipSpace();
            }

            if (! element (1))
                return false;

            skipSpace();
            // Anything but white space after the single document element fails, a second element
            // included.
            return pos == text.size();
        }

    private:
        static bool isSpace (char c)      { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
        static bool isNameStart (char c)  { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
        static bool isNameChar (char c)   { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
        static int hexValue (char c)      { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

        // Reading past the end yields NUL, which every test here rejects, so the helpers need no
        // bounds checks of their own.
        char at (size_t i) const          { return i < text.size() ? text[i] : '\0'; }
        bool startsWith (std::string_view s) const { return text.substr (pos, s.size()) == s; }

        void skipSpace()
        {
            while (pos < text.size() && isSpace (text[pos]))
                ++pos;
        }

        // Only ASCII names: JUCE's own documents use nothing else, and the byte test stays exact.
        std::string_view name()
        {
            const auto start = pos;

            if (! isNameStart (at (pos)))
                return {};

            while (isNameChar (at (pos)))
                ++pos;

            return text.substr (start, pos - start);
        }

        bool element (int depth)
        {
            // Depth counts from 1 at the document element. With stateLimits a fourth-level child
            // is accepted, and a fifth fails before anything is consumed.
            if (depth > maximumDepth || at (pos) != '<')
                return false;

            ++pos;
            const auto tag = name();

            if (tag.empty())
                return false;

            for (;;)
            {
                const auto before = pos;
                skipSpace();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    return true;
                }

                if (at (pos) == '>')
                {
                    ++pos;
                    return content (tag, depth);
                }

                // An attribute must be preceded by white space. A character that is not space,
                // "/>" or ">" leaves pos unchanged, so "<a b='1'c='2'>" and "<a$>" are refused.
                if (pos == before || ! attribute())
                    return false;
            }
        }

        bool attribute()
        {
            if (name().empty())
                return false;

            skipSpace();

            if (at (pos) != '=')
                return false;

            ++pos;
            skipSpace();

            const auto quote = at (pos);

            if (quote != '"' && quote != '\'')
                return false;

            ++pos;

            for (;;)
            {
                const auto c = at (pos);

                if (c == quote)
                {
                    ++pos;
                    return true;
                }

                // A raw '<' inside a value is refused, and so is the end of the input, which reads
                // as NUL.
                if (c == '\0' || c == '<')
                    return false;

                if (c == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }
        }

        bool reference()
        {
            for (auto named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (startsWith (named))
                {
                    pos += std::strlen (named);
                    return true;
                }
            }

            if (! startsWith ("&#"))
                return false;

            pos += 2;
            const auto hex = at (pos) == 'x';

            if (hex)
                ++pos;

            juce::uint32 value = 0;
            int digits = 0;

            // The digit limit (six hex, seven decimal) keeps value within 32 bits for the range
            // test. The NUL returned at the end of input is not a digit, so an unterminated
            // reference fails.
            for (; at (pos) != ';'; ++pos, ++digits)
            {
                const auto c = at (pos);

                const auto digit = hex ? hexValue (c) : (c >= '0' && c <= '9' ? c - '0' : -1);

                if (digits >= (hex ? 6 : 7) || digit < 0)
                    return false;

                value = value * (hex ? 16u : 10u) + (juce::uint32) digit;
            }

            ++pos;
            // Refuses "&#;" and "&#x;" (no digits), zero, values past U+10FFFF and surrogate
            // halves.
            return digits > 0 && value > 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
        }

        bool content (std::string_view tag, int depth)
        {
            for (;;)
            {
                skipSpace();

                if (at (pos) != '<')
                    return false;   // text, or the end of the input

                if (at (pos + 1) == '/')
                {
                    pos += 2;

                    // The end tag must name the start tag exactly; white space is allowed only
                    // before its '>'.
                    if (name() != tag)
                        return false;

                    skipSpace();

                    if (at (pos) != '>')
                        return false;

                    ++pos;
                    return true;
                }

                if (! element (depth + 1))
                    return false;
            }
        }

        std::string_view text;
        size_t pos = 0;
        const int maximumDepth;
    };
}

//==============================================================================
bool SafeXml::passesGate (const char* text, size_t numBytes, Limits limits)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maximumBytes)
        return false;

    if (! isValidUtf8WithoutNul (reinterpret_cast<const unsigned char*> (text), numBytes))
        return false;

    return Gate (text, numBytes, limits.maximumDepth).document();
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const char* text, size_t numBytes, Limits limits)
{
    if (! passesGate (text, numBytes, limits))
        return {};

    // Built from the text alone: a document made this way has no input source to open files with.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) numBytes));
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> SafeXml::parseStateBlock (const void* data, size_t numBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || numBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // Read as signed, so a declared length of 0x80000000 or more is negative and refused.
    const auto declaredLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    auto length = juce::jmin (numBytes - 8, (size_t) declaredLength);

    // Trailing zero bytes are trimmed so that the gate, which refuses NUL, sees only the text. For
    // a 13-byte block declaring 5 bytes, "<a/>" plus a zero, length goes from 5 to 4. Text made
    // only of zeros trims to 0, which the gate refuses.
    while (length > 0 && bytes[8 + length - 1] == '\0')
        --length;

    return parse (bytes + 8, length, stateLimits);
}

juce::String SafeXml::documentElementName (const char* text, size_t numBytes, Limits limits)
{
    if (! passesGate (text, numBytes, limits))
        return {};

    // The gate accepted the text, so after an optional declaration and white space it starts with
    // "<" and an ASCII name.
    const std::string_view view (text, numBytes);
    auto start = view.find ('<');

    if (view.substr (start, 5) == "<?xml")
        start = view.find ('<', view.find ("?>", start) + 2);

    // The name ends at the first white space, '/' or '>', and the gate guarantees one of these
    // follows it: "<presets a='1'>" gives "presets".
    const auto end = view.find_first_of (" \t\r\n/>", start + 1);
    return juce::String (text + start + 1, end - start - 1);
}

bool SafeXml::readFileWithLimit (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& destination,
                                 SafeFile::Links links)
{
    return SafeFile::readWhole (file, maximumBytes, links, destination);
}

std::unique_ptr<juce::XmlElement> SafeXml::parseFile (const juce::File& file, Limits limits, SafeFile::Links links)
{
    juce::MemoryBlock bytes;

    if (! readFileWithLimit (file, limits.maximumBytes, bytes, links))
        return {};

    // The same limits bound both the file read and the gate, so any file the read accepts is
    // within the gate's byte limit.
    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), limits);
}
