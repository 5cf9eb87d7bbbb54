#include "PresetTestFixture.h"
#include "common/HostileXml.h"
#include "common/ParameterValues.h"

namespace
{
    std::string stateBlockBytes (const std::string& xmlText)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    using HostilePresetTest = PresetTest;
}

// A hostile preset file, loaded from the menu or found as the default preset at start-up, leaves
// the parameters as they were.
TEST_F (HostilePresetTest, HostilePresetFilesChangeNothing)
{
    for (const auto& c : HostileXml::cases ("parametros"))
    {
        SCOPED_TRACE (c.name);
        const auto file = user().getChildFile ("Hostile.preset");
        writeBytes (file, stateBlockBytes (c.text));

        auto& presets = startProcessor();
        const auto before = parameterValues (*processor);
        presets.stateFromHost = false;

        presets.loadPresetFile (file);

        EXPECT_EQ (parameterValues (*processor), before);
        EXPECT_FALSE (presets.stateFromHost.load());
    }
}

TEST_F (HostilePresetTest, AHostileDefaultPresetLeavesTheDefaults)
{
    for (const auto& c : HostileXml::cases ("parametros"))
    {
        SCOPED_TRACE (c.name);
        writeBytes (factory().getChildFile ("Vantreli.preset"), stateBlockBytes (c.text));

        auto& presets = startProcessor();

        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");

        EXPECT_EQ (parameterValues (*processor), defaultValues (*processor));
    }
}

TEST_F (HostilePresetTest, APresetLargerThanAnyStateIsNotRead)
{
    auto& presets = startProcessor();
    const auto before = parameterValues (*processor);

    const auto file = user().getChildFile ("Huge.preset");
    writeBytes (file, stateBlockBytes ("<parametros><PARAM id=\"bass\" value=\"90\"/></parametros>" + std::string (200000, ' ')));

    presets.loadPresetFile (file);
    EXPECT_EQ (parameterValues (*processor), before);
}

// A damaged "files.xml" in the shared settings folder is treated as unreadable: the index is
// rebuilt from the folders and the file written whole again, so no instance is ever left
// without presets.
TEST_F (HostilePresetTest, AHostileIndexFileIsRebuilt)
{
    auto cases = HostileXml::cases ("Index");
    cases.push_back ({ "the shared sample: instruction, then text", "<Files><?x?>b</Files>" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        writeBytes (indexFile(), c.text);

        auto& presets = startProcessor();

        // A readable "Index" root would have been kept; a refused file starts a new "Files" index.
        EXPECT_TRUE (presets.presetIndex.hasType ("Files"));
        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
        EXPECT_EQ (bass(), 77);

        auto xml = juce::XmlDocument::parse (indexFile().loadFileAsString());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Files"));
        EXPECT_NE (xml->getChildByName ("Factory"), nullptr);
    }
}
