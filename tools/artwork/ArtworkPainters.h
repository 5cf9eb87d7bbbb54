#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The drawing of each picture of the inventory. Every function paints into a graphics context
    whose clip is the whole picture, cleared beforehand (transparent for pictures with alpha), and
    uses only ArtworkStyle, so the output depends on nothing but the code and the caption typeface.

    Single-threaded: the generator draws on its main thread only.
*/
namespace ArtworkPainters
{
    // Controls
    void paintKnob (juce::Graphics& g, juce::Rectangle<float> area);
    void paintRoundThumb (juce::Graphics& g, juce::Rectangle<float> area);
    void paintFaderThumb (juce::Graphics& g, juce::Rectangle<float> area);
    void paintToggle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, bool on);
    void paintMeterSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    void paintExportFace (juce::Graphics& g, juce::Rectangle<float> area, bool open);
    void paintBadge (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted);
    void paintAimMarker (juce::Graphics& g, juce::Rectangle<float> area);
    void paintJoystickKnob (juce::Graphics& g, juce::Rectangle<float> area);

    // Menu bar and information page
    void paintHeader (juce::Graphics& g, juce::Rectangle<float> area);
    void paintMenuButton (juce::Graphics& g, juce::Rectangle<float> area, int index, bool highlighted);
    void paintInfoPage (juce::Graphics& g, juce::Rectangle<float> area);

    // Slot pictures
    void paintCabinetFront (juce::Graphics& g, juce::Rectangle<float> area, int sizeGroup, int slot);
    void paintMicrophone (juce::Graphics& g, juce::Rectangle<float> area, int microphoneIndex, int slot, int angle);
    void paintBypassOverlay (juce::Graphics& g, juce::Rectangle<float> area);
    void paintEasyOverlay (juce::Graphics& g, juce::Rectangle<float> area);
    void paintEasyModePanel (juce::Graphics& g, juce::Rectangle<float> area);

    // The editor background with all static art
    void paintEditorBackground (juce::Graphics& g, juce::Rectangle<float> area);
}
