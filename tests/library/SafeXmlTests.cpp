/*
 * Tests SafeXml, a gate and parser that hold XML text, JUCE state blocks and files to a byte limit
 * and a nesting limit. Documents that JUCE itself writes must parse back unchanged, while every
 * shape from HostileXml is refused by both the gate and the parser under each limit set. State
 * blocks are built by hand from the "VC2!" magic, a 32-bit length field and a body, to show which
 * length fields are accepted. Files larger than the limit are refused rather than cut short.
 */
#include "common/HostileXml.h"
#include "library/SafeXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
    // The size is passed along with the pointer, so the gate reads exactly the string's bytes and
    // needs no terminator.
    bool passes (const std::string& text, SafeXml::Limits limits)
    {
        return SafeXml::passesGate (text.data(), text.size(), limits);
    }

    // "files.xml" the way the preset store writes it: JUCE's default text format, wrapped lines.
    std::string writtenIndex()
    {
        juce::XmlElement root ("Files");
        auto* kind = root.createNewChildElement ("Factory");
        auto* folder = kind->createNewChildElement ("presets");
        folder->setAttribute ("name", "Factory & <Friends> \"quoted\" 'single'");

        for (int i = 0; i < 5; ++i)
        {
            auto* preset = folder->createNewChildElement ("preset");
            preset->setAttribute ("name", "Preset " + juce::String (i) + " \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8.preset");
            // The long path makes JUCE's writer wrap the attributes, and the test then checks for
            // the "\r\n" this produces.
            preset->setAttribute ("path", "/a/rather/long/path/that/makes/the/writer/wrap/its/attributes/Preset" + juce::String (i) + ".preset");
        }

        return root.toString().toStdString();
    }
}

TEST (SafeXml, PassesTheProgramsOwnDocuments)
{
    juce::XmlElement state ("parametros");
    // Newline, tab and carriage return in an attribute must come through JUCE's escaping and the
    // gate unchanged.
    state.setAttribute ("path", "/presets/Line\nbreak\tand\rreturn.preset");
    auto* param = state.createNewChildElement ("PARAM");
    param->setAttribute ("id", "bass");
    param->setAttribute ("value", 90.5);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);

    auto parsed = SafeXml::parseStateBlock (block.getData(), block.getSize());
    ASSERT_NE (parsed, nullptr);
    // Passing false means the attributes must also come back in their original order.
    EXPECT_TRUE (parsed->isEquivalentTo (&state, false));

    const auto index = writtenIndex();
    EXPECT_NE (index.find ("\r\n"), std::string::npos);

    auto parsedIndex = SafeXml::parse (index.data(), index.size(), SafeXml::indexLimits);
    ASSERT_NE (parsedIndex, nullptr);
    // Child 0 of the root is "Factory" and its child 0 is "presets", so the escaped ampersand,
    // angle brackets and quotes must come back as written.
    EXPECT_EQ (parsedIndex->getChildElement (0)->getChildElement (0)->getStringAttribute ("name"),
               "Factory & <Friends> \"quoted\" 'single'");
}

TEST (SafeXml, RefusesEveryHostileShape)
{
    // Each hostile case is tried under both limit sets, so neither set may be loose enough to
    // admit any of them.
    for (const auto& limits : { SafeXml::stateLimits, SafeXml::indexLimits })
    {
        for (const auto& c : HostileXml::cases ("parametros"))
        {
            SCOPED_TRACE (c.name);
            EXPECT_FALSE (passes (c.text, limits));
            EXPECT_EQ (SafeXml::parse (c.text.data(), c.text.size(), limits), nullptr);
        }
    }
}

TEST (SafeXml, DepthAndSizeAreLimited)
{
    const SafeXml::Limits limits { 1000, 3 };

    // Nesting exactly at the limit of 3 passes and one level more fails, so the depth limit is
    // inclusive.
    EXPECT_TRUE (passes (HostileXml::nested ("r", 3), limits));
    EXPECT_FALSE (passes (HostileXml::nested ("r", 4), limits));

    // The six bytes of <r v=" plus the three of "/> make 9, so 991 x's give exactly 1000 bytes.
    // One extra space makes 1001, which fails.
    const std::string atTheLimit = "<r v=\"" + std::string (1000 - 9, 'x') + "\"/>";
    ASSERT_EQ (atTheLimit.size(), 1000u);
    EXPECT_TRUE (passes (atTheLimit, limits));
    EXPECT_FALSE (passes (atTheLimit + " ", limits));
}

TEST (SafeXml, StateBlockFramingFollowsJuce)
{
    const std::string text = "<parametros/>";

    auto block = [&] (juce::int32 lengthField, const std::string& body)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt (lengthField);
        out.write (body.data(), body.size());
        return out.getMemoryBlock();
    };

    struct Case { const char* name; juce::MemoryBlock block; bool parses; };
    // A length field past the data still parses, so the length is clipped to the bytes present. A
    // field that cuts the text short, or is zero or negative, is refused.
    const Case cases[] = {
        { "exact length with terminator",  block ((juce::int32) text.size(), text + '\0'), true },
        { "length beyond the data",        block (100000, text + '\0'), true },
        { "length cuts the text short",    block (5, text + '\0'), false },
        { "length zero",                   block (0, text + '\0'), false },
        { "length negative",               block (-1, text + '\0'), false },
        { "wrong magic",                   [&] { auto b = block ((juce::int32) text.size(), text); static_cast<char*> (b.getData())[0] = 'X'; return b; }(), false },
        { "header only",                   block (10, {}), false },
        { "larger than the limit",         block (0x7fffffff, "<parametros v=\"" + std::string (SafeXml::stateLimits.maximumBytes, 'x') + "\"/>"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SafeXml::parseStateBlock (c.block.getData(), c.block.getSize()) != nullptr, c.parses);
    }

    // A null pointer is refused even when the size given is nonzero.
    EXPECT_EQ (SafeXml::parseStateBlock (nullptr, 100), nullptr);
}

TEST (SafeXml, FilesAreReadOnlyUpToTheLimit)
{
    juce::TemporaryFile temporary;
    const auto file = temporary.getFile();
    ASSERT_TRUE (file.replaceWithText ("<Files/>"));

    juce::MemoryBlock bytes;
    // "<Files/>" is 8 bytes, so a limit of 8 reads it all, while a limit of 7 fails instead of
    // truncating.
    EXPECT_TRUE (SafeXml::readFileWithLimit (file, 8, bytes));
    EXPECT_EQ (bytes.getSize(), 8u);
    EXPECT_FALSE (SafeXml::readFileWithLimit (file, 7, bytes));
    EXPECT_NE (SafeXml::parseFile (file, SafeXml::indexLimits), nullptr);
    EXPECT_EQ (SafeXml::parseFile (file.getSiblingFile ("missing.xml"), SafeXml::indexLimits), nullptr);

   #if JUCE_LINUX
    // A device that never ends is read up to the limit and refused.
    EXPECT_FALSE (SafeXml::readFileWithLimit (juce::File ("/dev/zero"), 1024, bytes));
   #endif
}
