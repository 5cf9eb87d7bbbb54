#include "PresetTestFixture.h"
#include "common/ParameterValues.h"
#include "common/SpecialFiles.h"
#include "library/SafeXml.h"

namespace
{
    /** What the test puts in place of a file. */
    enum class Special { namedPipe, linkToDevice, linkToIndexElsewhere };

    class SpecialPresetFileTest : public PresetTest
    {
    protected:
        void make (Special special, const juce::File& file)
        {
            file.getParentDirectory().createDirectory();

            switch (special)
            {
                case Special::namedPipe:
                    ASSERT_TRUE (SpecialFiles::makeNamedPipe (file));
                    break;

                case Special::linkToDevice:
                    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
                    break;

                case Special::linkToIndexElsewhere:
                    ASSERT_TRUE (otherIndex().replaceWithText ("<Index/>"));
                    ASSERT_TRUE (otherIndex().createSymbolicLink (file, true));
                    break;
            }
        }

        juce::File otherIndex() const { return folders.root.getChildFile ("other.xml"); }

        /** Builds the processor on a thread of its own; false when it did not finish within the
            bound (every pipe in the preset folders is then let go, so the test ends). */
        bool startsInTime()
        {
            return SpecialFiles::finishesWithin (SpecialFiles::generousBound, [this] { startProcessor(); },
                                                 [this] { releaseAllPipes(); });
        }

        void releaseAllPipes()
        {
            for (const auto& folder : { settings(), factory(), user() })
                SpecialFiles::releasePipesIn (folder);
        }
    };
}

// Something other than a regular file as "files.xml" is read like a damaged index: construction
// goes on at once and the index is rebuilt under a new "Files" root. It is written as a regular
// file in place of a pipe, or of a link to a device (the device is left alone); a link to a regular
// file stays a link, and the file it leads to takes the index.
TEST_F (SpecialPresetFileTest, AnIndexThatIsNoRegularFileIsRebuilt)
{
    for (auto special : { Special::namedPipe, Special::linkToDevice, Special::linkToIndexElsewhere })
    {
        SCOPED_TRACE ((int) special);
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        make (special, indexFile());

        ASSERT_TRUE (startsInTime());
        auto& presets = store();

        EXPECT_TRUE (presets.presetIndex.hasType ("Files"));
        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
        EXPECT_EQ (bass(), 77);

        EXPECT_EQ (indexFile().isSymbolicLink(), special == Special::linkToIndexElsewhere);
        auto xml = juce::XmlDocument::parse (indexFile().loadFileAsString());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Files"));

        if (special == Special::linkToIndexElsewhere)
        {
            EXPECT_EQ (indexFile().getLinkedTarget().getFullPathName().toStdString(), otherIndex().getFullPathName().toStdString());
        }
    }
}

// A default preset that is a pipe or a device is not read: construction goes on at once with the
// default values, the preset stays listed and selected, and the other presets are listed as usual.
TEST_F (SpecialPresetFileTest, ADefaultPresetThatIsNoRegularFileLeavesTheDefaults)
{
    for (auto special : { Special::namedPipe, Special::linkToDevice })
    {
        SCOPED_TRACE ((int) special);
        startAfresh();
        make (special, factory().getChildFile ("Vantreli.preset"));
        writePreset (user().getChildFile ("Mine.preset"), 12);

        ASSERT_TRUE (startsInTime());
        auto& presets = store();

        EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
        EXPECT_EQ (parameterValues (*processor), defaultValues (*processor));
        EXPECT_TRUE (childNamed (presets.getKindTree (PresetManager::userKind), "Mine.preset").isValid());
    }
}

// Any other preset that is a pipe or a device is listed, and selecting it changes nothing.
TEST_F (SpecialPresetFileTest, SelectingAPresetThatIsNoRegularFileChangesNothing)
{
    for (auto special : { Special::namedPipe, Special::linkToDevice })
    {
        SCOPED_TRACE ((int) special);
        startAfresh();
        writePreset (factory().getChildFile ("Vantreli.preset"), 77);
        make (special, user().getChildFile ("Live/Special.preset"));

        ASSERT_TRUE (startsInTime());
        auto& presets = store();
        const auto before = parameterValues (*processor);
        presets.stateFromHost = false;

        auto node = childNamed (childNamed (presets.getKindTree (PresetManager::userKind), "Live"), "Special.preset");
        ASSERT_TRUE (node.isValid());

        EXPECT_TRUE (SpecialFiles::finishesWithin (SpecialFiles::generousBound, [&] { presets.selectPreset (node); },
                                                   [this] { SpecialFiles::releasePipesIn (user().getChildFile ("Live")); }));

        EXPECT_EQ (presets.currentPreset, node);
        EXPECT_EQ (parameterValues (*processor), before);
        EXPECT_FALSE (presets.stateFromHost.load());
    }
}

// An index of nearly 8 MB whose root carries hundreds of thousands of distinct attribute names
// passes the gate, so its root type is kept; only the root's name is taken from it, so none of
// those names reaches JUCE's string pool and construction stays quick.
TEST_F (SpecialPresetFileTest, AnIndexOfMegabytesOfDistinctAttributeNamesIsReadQuickly)
{
    writePreset (factory().getChildFile ("Vantreli.preset"), 77);

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Index";
    const auto room = SafeXml::indexLimits.maximumBytes - 64;

    for (int i = 0; text.size() < room; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    text += "><User/></Index>\r\n";
    ASSERT_LE (text.size(), SafeXml::indexLimits.maximumBytes);
    ASSERT_GE (text.size(), SafeXml::indexLimits.maximumBytes - 100);
    settings().createDirectory();
    ASSERT_TRUE (indexFile().replaceWithData (text.data(), text.size()));

    ASSERT_TRUE (startsInTime());
    auto& presets = store();

    EXPECT_TRUE (presets.presetIndex.hasType ("Index"));
    EXPECT_EQ (presets.presetIndex.getNumProperties(), 0);
    EXPECT_EQ (presets.currentPreset.getProperty ("name").toString(), "Vantreli.preset");
    EXPECT_EQ (bass(), 77);

    // Rewritten whole from the folders.
    EXPECT_LT (indexFile().getSize(), 4096);
    auto xml = juce::XmlDocument::parse (indexFile().loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Index"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
}
