#include "editor/widgets/ComboButtonGroupCab.h"
#include "editor/widgets/SelectorFont.h"
#include "library/CabinetTables.h"
#include "processor/Parameters.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
    /** The embedded selector face opened straight through FreeType. */
    struct EmbeddedFace
    {
        EmbeddedFace()
        {
            const auto bytes = EmbeddedResources::get (EmbeddedResources::Font::selectorFont);

            if (FT_Init_FreeType (&library) == 0 && bytes.data != nullptr)
                FT_New_Memory_Face (library, static_cast<const FT_Byte*> (bytes.data), (FT_Long) bytes.size, 0, &face);
        }

        ~EmbeddedFace()
        {
            if (face != nullptr)
                FT_Done_Face (face);

            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        /** True when the face maps the character to a glyph of its own with an outline (blanks
            need only the mapping).
        */
        bool draws (juce::juce_wchar character) const
        {
            const auto glyphIndex = FT_Get_Char_Index (face, (FT_ULong) character);

            if (glyphIndex == 0)
                return false;

            if (juce::CharacterFunctions::isWhitespace (character))
                return true;

            return FT_Load_Glyph (face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0
                && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE
                && face->glyph->outline.n_points > 0;
        }

        FT_Library library = nullptr;
        FT_Face face = nullptr;
    };

    /** Every text the selectors, their lists, the menus and the value captions write. */
    juce::StringArray textsTheProgramWrites()
    {
        juce::StringArray texts;
        texts.addArray (getExportTargetNames());
        texts.addArray (getMicrophoneNames());
        texts.addArray (getCabinetDisplayNames());
        texts.addArray (ComboButtonGroupCab::getGroupNames());

        // Menu bar, preset menu and dialog texts.
        texts.addArray ({ "Info", "Load preset file", "Save preset file", "Delete preset", "Factory", "Artists",
                          "User", "Are you sure you want to delete the current preset?", "*.preset" });

        // Value captions of the knobs and sliders.
        texts.addArray ({ "S1: 100% S2: 0%", "-12.50dB", "+6.0dB", "20000Hz", "L50", "R50", "C", "12ms" });

        // Preset names and anything else typed by the user: the whole printable ASCII range.
        juce::String ascii;
        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            ascii += juce::String::charToString (c);
        texts.add (ascii);

        return texts;
    }
}

TEST (SelectorFont, FaceIsBold)
{
    EmbeddedFace face;
    ASSERT_NE (face.face, nullptr);
    EXPECT_NE (face.face->style_flags & FT_STYLE_FLAG_BOLD, 0);
}

TEST (SelectorFont, EveryCharacterOfEveryTextHasAGlyphOfItsOwn)
{
    EmbeddedFace face;
    ASSERT_NE (face.face, nullptr);

    for (const auto& text : textsTheProgramWrites())
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); ! face.draws (c))
                ADD_FAILURE() << "no glyph for '" << juce::String::charToString (c) << "' in \"" << text << "\"";
}

TEST (SelectorFont, JuceDrawsTheSubMenuNamesWithTheEmbeddedFace)
{
    auto typeface = SelectorFont::getTypeface();
    ASSERT_NE (typeface, nullptr);

    const auto font = SelectorFont::make (14.0f);
    EXPECT_EQ (font.getTypefacePtr(), typeface);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);

    // The ampersand of "2x10 & 2x12 cabs" was the visible gap of the previous face.
    for (auto c : { '&', '#', '$', 'x', '2' })
    {
        juce::Path outline;
        typeface->getOutlineForGlyph ((int) c, outline);
        EXPECT_FALSE (outline.isEmpty()) << c;
    }

    EXPECT_GT (font.getStringWidthFloat ("2x10 & 2x12 cabs"), font.getStringWidthFloat ("2x10  2x12 cabs"));
}
