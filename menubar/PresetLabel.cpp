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
    g.setFont (getMenuTypeface().withHeight (LabelLookAndFeel::fontHeight));
    g.setColour (segmentRed);

    const auto x = juce::roundToInt (0.015 * getWidth());
    g.drawText (formatPresetNumber (presetNumber, numberZeroBased), x, 0, getWidth() - x, getHeight(),
                juce::Justification::centredLeft, true);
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
