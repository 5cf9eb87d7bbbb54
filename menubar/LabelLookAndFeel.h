#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrine
{
/** A font over the compiled-in seven-segment face. The face is parsed once per process and shared;
    each call makes only a light font object, at JUCE's default height, so every caller sets the
    height it needs. Any thread.
*/
juce::Font getMenuTypeface();

//==============================================================================
/** The preset display's look: the seven-segment face at height 30 for its labels and for the
    preset menu, on a black menu background.
*/
class LabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LabelLookAndFeel();

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getPopupMenuFont() override;

    static constexpr float fontHeight = 30.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelLookAndFeel)
};
} // namespace kestrine
