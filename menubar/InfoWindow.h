#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** A small desktop window with the information page at 0.4 of its size, the product version
    drawn over it at a place its opener chooses and the credits of the typefaces written at the
    page's foot. It is made invisible; the opener shows it and decides what closing does (onClose,
    which may delete the window). Message thread.
*/
class InfoWindow : public juce::DocumentWindow
{
public:
    explicit InfoWindow (const juce::String& title);
    ~InfoWindow() override;

    void paintOverChildren (juce::Graphics&) override;
    void closeButtonPressed() override;

    /** Run when the user closes the window; nothing of the window is touched after it returns. */
    std::function<void()> onClose = [] {};

    /** The top-left corner of the 50 x 50 box that holds the version text, in the window's pixels. */
    juce::Point<int> versionTextPosition;

    static constexpr float pictureScale = 0.4f;

    /** The lines naming every typeface the program shows, with its maker and licence. */
    static juce::StringArray getTypefaceCredits();

    /** Where the credits are written, in the window's pixels: a part of the page left blank for them. */
    static juce::Rectangle<int> getCreditsArea();

private:
    juce::ImageComponent pictureView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindow)
};
