#include "editor/widgets/AimJoystick.h"
#include "editor/widgets/ArrowJoystick.h"
#include "editor/widgets/Cabinets.h"
#include "editor/widgets/Easymode.h"
#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/Microphones.h"
#include "editor/widgets/Overlays.h"
#include "editor/widgets/ToggleButton.h"
#include "editor/widgets/WidgetTestRig.h"
#include "resources/EmbeddedResources.h"

#include <benchmark/benchmark.h>

#include <set>

namespace
{
    // One paint of a widget at the size the editor gives it, painted by its parent as the editor
    // paints it (a component kept as an image is drawn from that image only inside a parent).
    void paintRepeatedly (benchmark::State& state, juce::Component& widget, juce::Rectangle<int> editorBounds)
    {
        juce::Component parent;
        parent.setBounds (editorBounds);
        parent.addAndMakeVisible (widget);
        widget.setBounds (parent.getLocalBounds());
        juce::Image target (juce::Image::ARGB, editorBounds.getWidth(), editorBounds.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (target);
            parent.paintEntireComponent (g, false);
            benchmark::ClobberMemory();
        }

        parent.removeChildComponent (&widget);
    }

    enum class Widget
    {
        mixSlider, angleSlider, phaseSlider, easySlider, bypassToggle, wowfxToggle, swapToggle,
        aimControl, arrowPad, cabinetPicture, microphonePicture, bypassOverlay, easyOverlay, easyModePanel
    };
}

// Each widget's paint at its size in the 1163 x 541 editor (slot panels 483 x 476), repainted
// without a change, as when a neighbour repaints over it. Target: median under 0.2 ms.
static void BM_PaintSlidersTogglesAndPictures (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WidgetTestProcessor processor;

    switch ((Widget) state.range (0))
    {
        case Widget::mixSlider:      { LinearSlider w (processor.tree, "mix", 2);           state.SetLabel ("mix slider");      paintRepeatedly (state, w, { 0, 0, 187, 32 }); break; }
        case Widget::angleSlider:    { LinearSlider w (processor.tree, "micDegree1", 1);    state.SetLabel ("angle slider");    paintRepeatedly (state, w, { 0, 0, 93, 31 }); break; }
        case Widget::phaseSlider:    { LinearSlider w (processor.tree, "phase1", 3);        state.SetLabel ("polarity slider"); paintRepeatedly (state, w, { 0, 0, 48, 24 }); break; }
        case Widget::easySlider:     { LinearSlider w (processor.tree, "easySlider1", 4);   state.SetLabel ("easy slider");     paintRepeatedly (state, w, { 0, 0, 77, 236 }); break; }
        case Widget::bypassToggle:   { ::ToggleButton w (processor.tree, "bypass1", 1);     state.SetLabel ("bypass switch");   paintRepeatedly (state, w, { 0, 0, 79, 30 }); break; }
        case Widget::wowfxToggle:    { ::ToggleButton w (processor.tree, "wowfx", 2);       state.SetLabel ("wowfx switch");    paintRepeatedly (state, w, { 0, 0, 87, 41 }); break; }
        case Widget::swapToggle:     { ::ToggleButton w (processor.tree, "swap1", 5);       state.SetLabel ("swap switch");     paintRepeatedly (state, w, { 0, 0, 79, 30 }); break; }
        case Widget::aimControl:     { AimJoystick w (processor.tree, "micAimX1", "micAimZ1"); state.SetLabel ("aim control");  paintRepeatedly (state, w, { 0, 0, 97, 99 }); break; }
        case Widget::arrowPad:       { ArrowJoystick w (processor.tree, "micAimX1", "micAimZ1"); state.SetLabel ("arrow pad");  paintRepeatedly (state, w, { 0, 0, 97, 99 }); break; }
        case Widget::cabinetPicture: { Cabinets w ("1"); w.showCabinet ("412");              state.SetLabel ("cabinet picture"); paintRepeatedly (state, w, { 0, 0, 343, 304 }); break; }
        case Widget::microphonePicture: { Microphones w ("1"); w.showMicrophone ("57", 1, 3, -1); state.SetLabel ("microphone picture"); paintRepeatedly (state, w, { 0, 0, 343, 304 }); break; }
        case Widget::bypassOverlay:  { Bypass w ("1");                                      state.SetLabel ("bypass overlay");  paintRepeatedly (state, w, { 0, 0, 343, 304 }); break; }
        case Widget::easyOverlay:    { EasyOverlay w ("1");                                 state.SetLabel ("easy overlay");    paintRepeatedly (state, w, { 0, 0, 343, 304 }); break; }
        case Widget::easyModePanel:  { Easymode w (&processor.tree, "1");                   state.SetLabel ("easy-mode panel"); paintRepeatedly (state, w, { 0, 0, 128, 333 }); break; }
    }
}

BENCHMARK (BM_PaintSlidersTogglesAndPictures)->DenseRange (0, (int) Widget::easyModePanel)
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

//==============================================================================
// The scaled pictures are kept between paints; this is the paint after a change that needs them
// drawn again: another cabinet family, another microphone angle, an overlay shown anew, the
// arrow pad's knob pulled.
static void BM_PaintPicturesAfterAChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WidgetTestProcessor processor;
    const juce::Rectangle<int> pictureArea (0, 0, 343, 304);
    juce::Image target (juce::Image::ARGB, pictureArea.getWidth(), pictureArea.getHeight(), true);
    int n = 0;

    auto run = [&] (juce::Component& widget, auto change)
    {
        juce::Component parent;
        parent.setBounds (state.range (0) == 3 ? juce::Rectangle<int> (0, 0, 97, 99) : pictureArea);
        parent.addAndMakeVisible (widget);
        widget.setBounds (parent.getLocalBounds());

        for (auto _ : state)
        {
            change (++n);
            juce::Graphics g (target);
            parent.paintEntireComponent (g, false);
            benchmark::ClobberMemory();
        }

        parent.removeChildComponent (&widget);
    };

    switch (state.range (0))
    {
        case 0: { Cabinets w ("1"); state.SetLabel ("cabinet picture, family changed");
                  run (w, [&] (int i) { w.showCabinet (i % 2 == 0 ? "412" : "212"); }); break; }
        case 1: { Microphones w ("1"); state.SetLabel ("microphone picture, angle changed");
                  run (w, [&] (int i) { w.showMicrophone ("57", i % 3, 0, 0); }); break; }
        case 2: { Bypass w ("1"); state.SetLabel ("bypass overlay, shown anew");
                  run (w, [&] (int) { w.repaint(); }); break; }
        default: { ArrowJoystick w (processor.tree, "micAimX1", "micAimZ1"); state.SetLabel ("arrow pad, knob pulled");
                   run (w, [&] (int i) { w.joystick->knobOffset = { 0.0f, i % 2 == 0 ? -6.0f : 0.0f }; w.joystick->repaint(); }); break; }
    }
}

BENCHMARK (BM_PaintPicturesAfterAChange)->DenseRange (0, 3)
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

//==============================================================================
namespace
{
    // The bytes of the 80 decoded cabinet and microphone pictures. Called while components hold
    // them, so every look-up is a cache hit and decodes nothing.
    double decodedPictureBytes()
    {
        std::set<const void*> seen;
        double total = 0.0;

        for (int i = (int) EmbeddedResources::Picture::firstCabinetFront; i < EmbeddedResources::numPictures; ++i)
        {
            const auto bytes = EmbeddedResources::get ((EmbeddedResources::Picture) i);
            const auto image = juce::ImageCache::getFromMemory (bytes.data, bytes.size);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

            if (seen.insert (pixels.data).second)
                total += (double) pixels.lineStride * (double) pixels.height;
        }

        return total;
    }
}

// Building the two picture components of a slot when no picture is decoded yet: all 80 cabinet
// and microphone pictures are decoded here. The cache is emptied between
// iterations, outside the timing.
static void BM_PicturesFirstBuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String slot ("1");

    for (auto _ : state)
    {
        auto cabinets = std::make_unique<Cabinets> (slot);
        auto microphones = std::make_unique<Microphones> (slot);
        benchmark::DoNotOptimize (microphones.get());

        state.PauseTiming();
        microphones.reset();
        cabinets.reset();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }
}

// The same build while another slot panel's components hold the pictures: only cache look-ups.
// Also reports the memory of the 80 decoded pictures, which every instance shares.
static void BM_PicturesSecondBuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String slot ("2");
    Cabinets heldCabinets (slot);
    Microphones heldMicrophones (slot);

    for (auto _ : state)
    {
        Cabinets cabinets (slot);
        Microphones microphones (slot);
        benchmark::DoNotOptimize (&microphones);
    }

    state.counters["decodedMB"] = decodedPictureBytes() / (1024.0 * 1024.0);
}

BENCHMARK (BM_PicturesFirstBuild)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_PicturesSecondBuild)->Unit (benchmark::kMicrosecond);
