/*
 * Exercises getStateInformation and setStateInformation: the byte layout of a saved block, the
 * flags a save and a restore raise, a round trip into a second processor, and how malformed blocks
 * and damaged values are handled. The fixture owns one processor, built after its TestFolders,
 * plus helpers to set a parameter by plain value, read a raw value, save, clear the two signal
 * flags and build a block by hand. Hand-built blocks follow the layout the first test checks: four
 * magic bytes, a 32-bit length, the UTF-8 XML text and a terminating zero.
 */
#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
    class SavedStateTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        // Declared after folders, so the processor is constructed while the redirected folders
        // already exist.
        PluginAudioProcessor processor;

        void setParameter (PluginAudioProcessor& p, const char* id, float plainValue)
        {
            // getParameter returns null for an unknown id, and the next line would then
            // dereference it, so callers pass only existing ids.
            auto* parameter = p.valueTreeState.getParameter (id);
            // The plain value is normalised through the parameter's own range, so the raw value
            // read back is that plain value after the range has snapped it.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        float value (PluginAudioProcessor& p, const char* id)
        {
            // The raw value is the plain value in the parameter's own units, not the 0..1 form the
            // host sees.
            return p.valueTreeState.getRawParameterValue (id)->load();
        }

        juce::MemoryBlock save (PluginAudioProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        // Both flags are raised by construction or by earlier calls; clearing them lets a test see
        // only what the next call raises.
        void clearSignals()
        {
            processor.stateSyncPending = false;
            processor.presetManager->stateFromHost = false;
        }

        // lengthField is written as given, not taken from the text, so tests can build blocks with
        // wrong, zero or negative lengths. A 70-byte text gives 4 + 4 + 70 + 1 = 79 bytes.
        static juce::MemoryBlock blockWithXml (const juce::String& xmlText, int lengthField)
        {
            juce::MemoryOutputStream out;
            out.write ("VC2!", 4);
            out.writeInt (lengthField);
            out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
            out.writeByte (0);
            return out.getMemoryBlock();
        }
    };
}

TEST_F (SavedStateTest, BlockIsJuceBinaryXmlOfTheParameterTree)
{
    const auto block = save (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length field counts only the XML text: the block minus 4 magic bytes, 4 length bytes and
    // the final zero. A 1009-byte block stores 1000.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text begins after the 8 header bytes and runs up to the terminating zero.
    const juce::String xmlText (juce::CharPointer_UTF8 (bytes + 8), block.getSize() - 9);
    // The declaration and the root element sit on one line with a single space between them, so
    // the text has no newlines.
    EXPECT_TRUE (xmlText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parametros>"));
    EXPECT_FALSE (xmlText.containsChar ('\n'));

    auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // There is one PARAM child for each of the 42 parameters. At default state the root has no
    // attributes, so no path property is present.
    EXPECT_EQ (xml->getNumChildElements(), 42);

    for (auto* param : xml->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        auto id = param->getStringAttribute ("id");
        EXPECT_NE (processor.valueTreeState.getParameter (id), nullptr) << id;
        // The stored value is the plain value, not the normalised one.
        EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), value (processor, id.toRawUTF8())) << id;
    }
}

// A save raises stateSyncPending and copies the cabinet parameters into cabinet1Index and
// cabinet2Index. stateFromHost is raised only by a successful restore.
TEST_F (SavedStateTest, SaveSignalsTheEditorButNotThePresetStore)
{
    setParameter (processor, "cabinets1", 5.0f);
    setParameter (processor, "cabinets2", 30.0f);
    clearSignals();

    save (processor);

    EXPECT_TRUE (processor.stateSyncPending.load());
    EXPECT_EQ (processor.cabinet1Index.load(), 5);
    EXPECT_EQ (processor.cabinet2Index.load(), 30);
    EXPECT_FALSE (processor.presetManager->stateFromHost.load());
}

TEST_F (SavedStateTest, RoundTripIntoAFreshInstanceRestoresEveryValue)
{
    // Spans switches, selectors and signed values (pan, aim), so the round trip covers negative
    // and boolean parameters as well as continuous ones.
    const std::pair<const char*, float> changes[] = {
        { "bass", 12 }, { "gain", 77 }, { "listen", 1 }, { "volume", 63 }, { "export", 4 }, { "cabinets1", 5 },
        { "cabinets2", 30 }, { "microphones1", 11 }, { "pan1", -50 }, { "micAimX1", 6 }, { "micAimZ2", -2 },
        { "micDegree2", 2 }, { "phase2", 1 }, { "swap1", 1 }, { "power", 0 },
    };

    for (auto [id, v] : changes)
        setParameter (processor, id, v);

    // A property on the state tree is written out with the parameters and comes back with them.
    processor.valueTreeState.state.setProperty ("path", "/somewhere/My Preset.preset", nullptr);
    const auto block = save (processor);

    PluginAudioProcessor fresh;
    // Construction raises stateSyncPending, so both flags are cleared here; the checks below then
    // show what setStateInformation raised.
    fresh.stateSyncPending = false;
    fresh.presetManager->stateFromHost = false;
    fresh.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* parameter : processor.getParameters())
    {
        auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        EXPECT_EQ (value (fresh, id.toRawUTF8()), value (processor, id.toRawUTF8())) << id;
    }

    EXPECT_EQ (fresh.valueTreeState.state["path"].toString(), "/somewhere/My Preset.preset");
    EXPECT_TRUE (fresh.stateSyncPending.load());
    EXPECT_TRUE (fresh.presetManager->stateFromHost.load());
    EXPECT_EQ (fresh.cabinet1Index.load(), 5);
    EXPECT_EQ (fresh.cabinet2Index.load(), 30);
    // Saving the restored instance reproduces the original block byte for byte, so nothing is lost
    // or reordered in the round trip.
    EXPECT_EQ (save (fresh), block);
}

TEST_F (SavedStateTest, RestoringAStateWithoutPathDropsTheOldPath)
{
    const auto withoutPath = save (processor);
    processor.valueTreeState.state.setProperty ("path", "/old.preset", nullptr);

    // The restored tree replaces the current one, so a property absent from the block is removed,
    // not kept from before.
    processor.setStateInformation (withoutPath.getData(), (int) withoutPath.getSize());
    EXPECT_FALSE (processor.valueTreeState.state.hasProperty ("path"));
}

// Every case below must leave parameters, cabinet index and saved bytes exactly as they were, yet
// still raise stateSyncPending and never raise stateFromHost.
TEST_F (SavedStateTest, MalformedBlocksChangeNothingButTheEditorSignal)
{
    setParameter (processor, "cabinets1", 7.0f);
    setParameter (processor, "bass", 20.0f);
    const auto before = save (processor);
    const auto goodXml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parametros><PARAM id=\"bass\" value=\"90\"/></parametros>");

    struct Case { const char* name; juce::MemoryBlock block; };
    // The cases are: a header with no text; a changed last magic byte; zero and negative lengths
    // over good XML; text that does not parse; a valid PARAM under a different root; and bytes
    // with no header at all.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x05\0\0\0", 8) },
        { "wrong magic", [&] { auto b = blockWithXml (goodXml, goodXml.getNumBytesAsUTF8()); static_cast<char*> (b.getData())[3] = '?'; return b; }() },
        { "length zero", blockWithXml (goodXml, 0) },
        { "length negative", blockWithXml (goodXml, -5) },
        { "not xml", blockWithXml ("this is not xml at all", 22) },
        { "another root", blockWithXml ("<?xml version=\"1.0\"?> <settings><PARAM id=\"bass\" value=\"90\"/></settings>", 70) },
        { "plain text", juce::MemoryBlock ("hello world, hello world", 24) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearSignals();
        const auto cabinetBefore = processor.cabinet1Index.load();

        // The empty case passes the data of an empty MemoryBlock with a size of zero.
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        // The editor signal is raised even when the block is rejected.
        EXPECT_TRUE (processor.stateSyncPending.load());
        EXPECT_FALSE (processor.presetManager->stateFromHost.load());
        EXPECT_EQ (processor.cabinet1Index.load(), cabinetBefore);
        EXPECT_EQ (value (processor, "bass"), 20.0f);
        EXPECT_EQ (save (processor), before);
    }
}

// The root name is matched without regard to case. A length field 1000 bytes longer than the text
// is still accepted, and the text is parsed.
TEST_F (SavedStateTest, AcceptsTheRootNameInAnyCaseAndALengthBeyondTheData)
{
    const auto xml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETROS><PARAM id=\"bass\" value=\"90\"/></PARAMETROS>");

    clearSignals();
    auto block = blockWithXml (xml, xml.getNumBytesAsUTF8() + 1000);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (value (processor, "bass"), 90.0f);
    EXPECT_TRUE (processor.presetManager->stateFromHost.load());
}

// Every PARAM carries the same damaged text. Each parameter must end at its default value, not at
// a clamped or partial number.
TEST_F (SavedStateTest, NonFiniteValuesLeaveEveryParameterFinite)
{
    // Also exponents longer than an int can hold, and text that is no number.
    const char* damagedValues[] = { "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "+INF",
                                    "1.e0555555555555555555555555555555", "1e-99999999999", "2e", ".", "50 dB" };

    for (auto* damaged : damagedValues)
    {
        SCOPED_TRACE (damaged);
        // Volume is moved before each pass, so the default check below shows that this restore
        // itself moved it.
        setParameter (processor, "volume", 70.0f);

        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parametros>");
        // Writes a PARAM for every parameter the processor has, so every one receives the damaged
        // value.
        for (auto* parameter : processor.getParameters())
            xml << "<PARAM id=\"" << dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID
                << "\" value=\"" << damaged << "\"/>";
        xml << "</parametros>";

        auto block = blockWithXml (xml, xml.getNumBytesAsUTF8());
        processor.setStateInformation (block.getData(), (int) block.getSize());

        for (auto* parameter : processor.getParameters())
        {
            auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto plain = value (processor, withId->paramID.toRawUTF8());
            EXPECT_TRUE (std::isfinite (plain)) << withId->paramID;
            // convertFrom0to1 of the normalised default gives the default in plain units, which is
            // what the raw value must equal.
            EXPECT_EQ (plain, withId->convertFrom0to1 (withId->getDefaultValue())) << withId->paramID;
            EXPECT_TRUE (std::isfinite (withId->getValue())) << withId->paramID;
        }

        // Volume's decibel conversion stays finite once every value has been reset.
        EXPECT_TRUE (std::isfinite (processor.volumeToDecibels()));
    }
}
