#pragma once

#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <sstream>

//==============================================================================
/** The real 42 parameters in a parameter tree, on a processor that does nothing else: widgets
    bind to it exactly as they bind to the plug-in's tree, without the engine or the preset store.
*/
class WidgetTestProcessor : public juce::AudioProcessor
{
public:
    WidgetTestProcessor() : tree (*this, nullptr, "parametros", createParameterLayout()) {}

    const juce::String getName() const override { return "widgets"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The parameter's value in its own units (an integer parameter's whole number). */
    float value (const juce::String& id) const { return tree.getRawParameterValue (id)->load(); }

    /** Writes a value in the parameter's own units, as a host would. */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::AudioProcessorValueTreeState tree;
};

//==============================================================================
/** Collects what JUCE writes to the error stream while it lives; JUCE's assertions in a debug
    build are written there ("JUCE Assertion failure in ..."), so a test can see that none fired.
*/
class AssertionWatch
{
public:
    AssertionWatch() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~AssertionWatch() { std::cerr.rdbuf (previous); }

    bool anyFired() const { return captured.str().find ("Assertion failure") != std::string::npos; }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

//==============================================================================
/** Paints a component and its children into a transparent picture of its size. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** The smallest rectangle holding every pixel whose alpha is above the threshold. */
inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int alphaThreshold = 0)
{
    juce::Rectangle<int> bounds;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > alphaThreshold)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

/** An opaque picture of one colour, to stand in for a thumb so its drawn rectangle can be measured. */
inline juce::Image solidPicture (int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

//==============================================================================
/** A mouse event of the main mouse source on a component, at a position in its own pixels. */
inline juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<int> position, int clicks = 1,
                                      juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    const auto where = position.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, where, now, clicks, false);
}

/** A click at a point of a component, delivered as a window would: to the component that the
    hit tests find there, which may be the root itself or nothing. Returns the component clicked.
*/
inline juce::Component* clickAt (juce::Component& root, juce::Point<int> position)
{
    root.setVisible (true);
    auto* target = root.getComponentAt (position);

    if (target != nullptr)
    {
        const auto event = mouseEventOn (*target, target->getLocalPoint (&root, position));
        target->mouseDown (event);
        target->mouseUp (event);
    }

    return target;
}
