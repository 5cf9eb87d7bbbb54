/*
 * Builds malformed or misleading XML texts around whatever root element name the caller gives.
 * cases() pairs each text with a short label, and nested() makes the deeply nested ones. Every
 * text embeds the root name, so a test can aim one list at each kind of input it checks. The
 * functions are pure string building, with no state shared between calls.
 */
#pragma once

#include <string>
#include <vector>

//==============================================================================
/** XML shapes that crash, hang or mislead JUCE's XML parser, each with the given root element so
    that the same shapes serve as state blocks, preset files and "files.xml". None of them may pass
    the program's XML gate.
*/
namespace HostileXml
{
    // One hostile input: a label for naming a failing case in test output, and the text to feed
    // in.
    struct Case
    {
        // Always a string literal in cases(), so the pointer stays valid for as long as the
        // program runs.
        const char* name;
        // A std::string with its own length, since some texts hold invalid UTF-8 bytes or an
        // embedded NUL that a C string would cut short.
        std::string text;
    };

    // Depth counts the root: depth 3 adds two inner elements, giving "<r><a><a></a></a></r>". A
    // depth of 1 or less gives just the empty root element.
    inline std::string nested (const std::string& root, int depth)
    {
        std::string text = "<" + root + ">";

        for (int i = 1; i < depth; ++i)
            text += "<a>";

        for (int i = 1; i < depth; ++i)
            text += "</a>";

        return text + "</" + root + ">";
    }

    inline std::vector<Case> cases (const std::string& root)
    {
        // The trailing space puts whitespace between the declaration and the root element that
        // follows it.
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
        const std::string open = "<" + root + ">", close = "</" + root + ">";
        const std::string param = "<PARAM id=\"bass\" value=\"90\"/>";

        // The NUL entry wraps "\0" in a one-byte std::string, because a plain "\0" literal would
        // be taken as an empty C string and add nothing to the text.
        return {
            { "invalid UTF-8: overlong",            open + "<PARAM id=\"bass\" value=\"\xc0\xaf\"/>" + close },
            { "invalid UTF-8: cut short at end",    open + param + close + "\xe2\x82" },
            { "invalid UTF-8: cut in attribute",    "<" + root + " path=\"\xf0\x9f\"/>" },
            { "invalid UTF-8: lone continuation",   open + "\x80\x80" + param + close },
            { "invalid UTF-8: surrogate",           "<" + root + " path=\"\xed\xa0\x80\"/>" },
            { "invalid UTF-8: beyond U+10FFFF",     "<" + root + " path=\"\xf4\x90\x80\x80\"/>" },
            { "NUL inside the text",                open + std::string ("\0", 1) + param + close },
            { "entities that refer to each other",  "<!DOCTYPE " + root + " [<!ENTITY a \"x&a;\">]><" + root + " v=\"&a;\"/>" },
            { "entities in a chain",                "<!DOCTYPE " + root + " [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><" + root + " v=\"&a;\"/>" },
            { "DOCTYPE naming an external file",    "<!DOCTYPE " + root + " SYSTEM \"/dev/zero\"><" + root + " v=\"&x;\"/>" },
            { "parameter entity from a file",       "<!DOCTYPE " + root + " [<!ENTITY % x SYSTEM \"/dev/zero\"> %x;]><" + root + " v=\"&x;\"/>" },
            { "nested 20000 deep",                  nested (root, 20000) },
            { "nested 33 deep",                     nested (root, 33) },
            { "instruction after the root, then text", open + "<?x?>b" + close },
            { "instruction before the root",        "<?x?>" + open + close },
            { "text before a nested element",       declaration + open + "text" + param + close },
            { "text after a nested element",        declaration + open + param + "text" + close },
            { "CDATA section",                      open + "<![CDATA[x]]>" + param + close },
            { "comment",                            open + "<!-- x -->" + param + close },
            { "unterminated comment",               open + "<!--" + param + close },
            { "hex reference cut short at end",     "<" + root + " v=\"&#x" },
            { "decimal reference cut short at end", "<" + root + " v=\"&#1234567890123" },
            { "reference to NUL",                   "<" + root + " v=\"&#0;\"/>" },
            { "reference to a surrogate",           "<" + root + " v=\"&#xD800;\"/>" },
            { "reference beyond U+10FFFF",          "<" + root + " v=\"&#xFFFFFFFF;\"/>" },
            { "unknown entity",                     "<" + root + " v=\"&x;\"/>" },
            { "end tag naming another element",     open + "<PARAM id=\"bass\" value=\"90\"></a>" + close },
            { "unquoted attribute",                 "<" + root + " v=1/>" },
            { "two roots",                          open + close + open + close },
            { "unclosed root",                      open + param },
        };
    }
}
