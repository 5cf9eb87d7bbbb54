#include "common/TestFolders.h"
#include "editor/widgets/ComboButtonExp.h"
#include "editor/widgets/ComboButtonGroupCab.h"
#include "editor/widgets/ComboButtonMic.h"
#include "editor/widgets/KnobSlider.h"
#include "editor/widgets/Meter.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// One paint of a widget at the size the editor gives it (a 1163 x 541 editor), into a software
// image as the Linux editor paints. Target: median under 0.2 ms each.
namespace
{
    void paintRepeatedly (benchmark::State& state, juce::Component& widget)
    {
        juce::Image image (juce::Image::ARGB, widget.getWidth(), widget.getHeight(), true);
        juce::Graphics g (image);

        for (auto _ : state)
        {
            widget.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }

    struct ProcessorRig
    {
        TestFolders folders;
        juce::ScopedJuceInitialiser_GUI juce;
        PluginAudioProcessor processor;
        juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();
    };
}

// The knob: argument 0 is the type code; the sizes are those of the tone, slot and volume knobs.
static void BM_KnobPaint (benchmark::State& state)
{
    ProcessorRig rig;
    const auto typeCode = (int) state.range (0);
    KnobSlider knob (rig.tree, typeCode == 2 ? "volume1" : (typeCode == 1 ? "bass" : "volume"), typeCode);
    knob.setSize (typeCode == 1 ? 52 : (typeCode == 2 ? 58 : 63), typeCode == 1 ? 65 : (typeCode == 2 ? 57 : 70));
    knob.slider->setValue (knob.slider->getMaximum() * 0.7, juce::dontSendNotification);
    paintRepeatedly (state, knob);
}
BENCHMARK (BM_KnobPaint)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)->ReportAggregatesOnly (true);

// The meter with every segment lit (the most it ever draws): the output meter and the slot meter.
static void BM_MeterPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Meter meter;
    meter.setSize ((int) state.range (0), (int) state.range (1));
    meter.setLevel (11);
    paintRepeatedly (state, meter);
}
BENCHMARK (BM_MeterPaint)->Args ({ 171, 14 })->Args ({ 208, 16 })->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ExportSelectorPaint (benchmark::State& state)
{
    ProcessorRig rig;
    ComboButtonExp selector (rig.processor, rig.tree, "export", 14);
    selector.setSize (93, 38);
    paintRepeatedly (state, selector);
}
BENCHMARK (BM_ExportSelectorPaint)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_CabinetSelectorPaint (benchmark::State& state)
{
    ProcessorRig rig;
    ComboButtonGroupCab selector (rig.processor, rig.tree, "cabinets1", &rig.processor.cabinetAvailable);
    selector.setSize (206, 19);
    paintRepeatedly (state, selector);
}
BENCHMARK (BM_CabinetSelectorPaint)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_MicrophoneSelectorPaint (benchmark::State& state)
{
    ProcessorRig rig;
    int selectedCabinet = 19;
    ComboButtonMic selector (rig.processor, rig.tree, "microphones1", &selectedCabinet,
                             &rig.processor.microphoneAvailable, &rig.processor.cabinetUsesDefaultArchive);
    selector.setSize (56, 19);
    paintRepeatedly (state, selector);
}
BENCHMARK (BM_MicrophoneSelectorPaint)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

// One row of the open cabinet list: a cabinet that is not installed, with its badge.
static void BM_CabinetListRowPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Array<bool> nothingInstalled;
    nothingInstalled.insertMultiple (0, false, 35);
    ComboButtonCabLookAndFeel look (&nothingInstalled);

    const auto width = ComboButtonCabLookAndFeel::minimumItemWidth;
    juce::Image image (juce::Image::ARGB, width, 18, true);
    juce::Graphics g (image);

    for (auto _ : state)
    {
        look.drawPopupMenuItem (g, { 0, 0, width, 18 }, false, true, state.range (0) != 0, false, false,
                                "4x12 Orng Ppc G12M", {}, nullptr, nullptr);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_CabinetListRowPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)->ReportAggregatesOnly (true);
