#include "menubar/PresetLabel.h"
#include "menubar/PresetNumber.h"

namespace kestrine
{
namespace
{
    const juce::Colour displayGround { 0xff0e0e0e };
    const juce::Colour segmentRed { 0xffff0000 };
}

Label::Label()
{
    setLookAndFeel (&displayLookAndFeel);

    nameLabel.setEditable (false, true, false);
    nameLabel.addListener (this);

    setTransform (juce::AffineTransform::scale (0.5f));

    nameLabel.setColour (juce::Label::textColourId, segmentRed);
    nameLabel.onEditorShow = [this]
    {
        if (auto* editor = nameLabel.getCurrentTextEditor())
        {
            editor->setColour (juce::TextEditor::focusedOutlineColourId, displayGround);
            editor->setColour (juce::TextEditor::highlightColourId, displayGround);
        }
    };

    addAndMakeVisible (nameLabel);
}

Label::~Label()
{
    // The look-and-feel member goes before the component base, which must not point at it then.
    setLookAndFeel (nullptr);
}

void Label::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Label::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void Label::paint (juce::Graphics& g)
{
    g.fillAll (displayGround);
}

void Label::paintOverChildren (juce::Graphics& g)
{
    // The number has only the strip left of the name; the face is narrowed to fit it rather than
    // run into the name ("100." at full width is wider than the strip). Two-digit numbers all get
    // the same width, the face being fixed-width.
    const auto text = formatPresetNumber (presetNumber, numberZeroBased);
    const auto x = juce::roundToInt (0.015 * getWidth());
    const auto area = juce::Rectangle<int> (x, 0, juce::jmax (0, nameLabel.getX() - numberGap - x), getHeight());

    auto font = getMenuTypeface().withHeight (LabelLookAndFeel::fontHeight);
    const auto naturalWidth = font.getStringWidthFloat (text);

    if (naturalWidth > (float) area.getWidth() && naturalWidth > 0.0f)
        font.setHorizontalScale ((float) area.getWidth() / naturalWidth);

    g.setFont (font);
    g.setColour (segmentRed);
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

void Label::resized()
{
    // The name starts after the number and runs past the right edge, where it is clipped.
    nameLabel.setBounds (juce::roundToInt (0.08 * getWidth()), 0, getWidth(), getHeight());
}

void Label::labelTextChanged (juce::Label* label)
{
    presetName = label->getText();
    listeners.call ([number = presetNumber, name = presetName] (Listener& l) { l.labelTextEdited (number, name); });
}

void Label::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setInputRestrictions (maximumNameLength, allowedNameCharacters);
}
} // namespace kestrine
