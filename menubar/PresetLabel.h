#pragma once

#include "menubar/LabelLookAndFeel.h"

namespace kestrine
{
//==============================================================================
/** The preset display: the current preset's number, drawn over a near-black ground in the left
    8 % (narrowed to fit there), followed by its name in an editable label (double click to edit,
    Return or a loss of focus commits).

    The owner writes presetNumber, presetName and numberZeroBased, sets nameLabel's text without
    notification and repaints; the display never changes them itself. It draws itself at half its
    bounds (a 0.5 transform), so its owner gives it bounds in full-size picture pixels.
    Message thread.
*/
class Label : public juce::Component,
              private juce::Label::Listener
{
public:
    /** Told when the user commits a changed name. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void labelTextEdited (int presetNumber, juce::String newName) = 0;
    };

    Label();
    ~Label() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** The characters a name may hold, and how many. */
    static constexpr const char* allowedNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvxyz1234567890";
    static constexpr int maximumNameLength = 20;

    juce::ListenerList<Listener> listeners;
    int presetNumber = 0;
    juce::String presetName;
    juce::Label nameLabel;
    LabelLookAndFeel displayLookAndFeel;
    bool numberZeroBased = false;

private:
    /** The blank kept between the number and the name, in the display's pixels. */
    static constexpr int numberGap = 3;

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};
} // namespace kestrine
