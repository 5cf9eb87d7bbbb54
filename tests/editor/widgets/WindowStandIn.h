#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Stands in for the window around a component: it records every area that repaint() marks dirty
    anywhere inside the component, and paints into its own picture only those areas, as a window
    does when the system asks it to. So a test sees what a person would see: a control whose change
    asks for no repaint, or for too small a one, keeps showing what was drawn before.

    The component is put on the desktop, borderless, because JUCE repaints a child that moves only
    while it is showing; the recorder keeps every repaint from the real window, which is never asked
    to paint anything after it first appears. Run under a display (xvfb-run). Message thread.
*/
class WindowStandIn
{
public:
    explicit WindowStandIn (juce::Component& content)
        : component (content),
          picture (juce::Image::ARGB, juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()), true)
    {
        component.setCachedComponentImage (new DirtyAreaRecorder (*this));
        component.addToDesktop (0);
        component.setVisible (true);
        dirty.clear();
    }

    ~WindowStandIn()
    {
        component.removeFromDesktop();
        component.setCachedComponentImage (nullptr);
    }

    /** Paints the whole component, as when the window first shows, and then whatever that paint
        itself marked dirty, until nothing is; nothing is dirty afterwards. */
    void paintAll()
    {
        dirty.clear();
        paintArea (picture.getBounds());

        for (int pass = 0; pass < 10 && ! dirty.isEmpty(); ++pass)
            paintDirtyAreas();
    }

    /** Paints what has been marked dirty since the last paint and forgets it. */
    void paintDirtyAreas()
    {
        auto areas = dirty;
        dirty.clear();

        for (const auto& area : areas)
            paintArea (area);
    }

    /** A fresh picture of the whole component in its present state. */
    juce::Image paintFresh() const
    {
        juce::Image fresh (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        juce::Graphics g (fresh);
        component.paintEntireComponent (g, true);
        return fresh;
    }

    /** The pixels in which the window's picture differs from a fresh paint of the component. */
    juce::Rectangle<int> staleArea() const
    {
        const auto fresh = paintFresh();
        const juce::Image::BitmapData shown (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData expected (fresh, juce::Image::BitmapData::readOnly);
        juce::Rectangle<int> stale;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (shown.getPixelColour (x, y) != expected.getPixelColour (x, y))
                    stale = stale.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : stale.getUnion ({ x, y, 1, 1 });

        return stale;
    }

    const juce::Image& getPicture() const noexcept { return picture; }

    /** The areas marked dirty since the last paint, in the component's coordinates. */
    juce::RectangleList<int> dirty;

private:
    struct DirtyAreaRecorder : public juce::CachedComponentImage
    {
        explicit DirtyAreaRecorder (WindowStandIn& w) : window (w) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { window.dirty.add (window.picture.getBounds()); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { window.dirty.add (area); return false; }
        void releaseResources() override {}

        WindowStandIn& window;
    };

    void paintArea (juce::Rectangle<int> area)
    {
        area = area.getIntersection (picture.getBounds());

        if (area.isEmpty())
            return;

        // What lies under the component is the window's ground, cleared before it is painted over.
        picture.clear (area);
        juce::Graphics g (picture);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    juce::Component& component;
    juce::Image picture;
};
