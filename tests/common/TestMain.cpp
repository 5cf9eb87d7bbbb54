#include "common/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
    /** JUCE 7.0.5 looks up the window-manager atoms (WM_PROTOCOLS, WM_STATE, ...) only if they
        exist when it connects, and then uses them unchecked whenever it makes or moves a desktop
        window (a document window, a pop-up menu); on a server where no window manager ever made
        them (a bare Xvfb) they are 0, the server answers with an error and Xlib ends the program.
        Making the atoms before JUCE connects, as any window manager does, lets the tests show
        windows under xvfb-run. The connection stays open until the tests end, so the server
        keeps the atoms.
    */
    class WindowManagerAtoms
    {
    public:
        WindowManagerAtoms()
        {
            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);

            auto open = reinterpret_cast<OpenDisplay> (x11.getFunction ("XOpenDisplay"));
            auto intern = reinterpret_cast<InternAtom> (x11.getFunction ("XInternAtom"));

            if (open != nullptr && intern != nullptr && std::getenv ("DISPLAY") != nullptr)
                if ((display = open (nullptr)) != nullptr)
                    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE" })
                        intern (display, name, 0);
        }

        ~WindowManagerAtoms()
        {
            using CloseDisplay = int (*) (void*);

            if (auto close = reinterpret_cast<CloseDisplay> (x11.getFunction ("XCloseDisplay")); close != nullptr && display != nullptr)
                close (display);
        }

    private:
        juce::DynamicLibrary x11 { "libX11.so.6" };
        void* display = nullptr;
    };

    /** JUCE loads the X11 and curl libraries itself and unloads them when it shuts down; what they
        keep in their own globals then looks leaked to LeakSanitizer, which can no longer even name
        the library. Holding a reference to each until the process ends keeps them loaded.
    */
    void keepRuntimeLibrariesLoaded()
    {
        for (auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1",
                            "libXrandr.so.2", "libcurl.so", "libcurl.so.4", "libcurl-gnutls.so.4" })
            ::dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test runs with the system's folders inside one temporary folder, so nothing a test does
    // reaches the real user folders; fixtures may point them at folders of their own.
    TestFolders processFolders;

    // Every editor asks the update service when it opens; in tests it asks a port on which nothing
    // listens, so no test reaches the network. Tests of the check run servers of their own.
    ::setenv ("TARNWICK_UPDATE_URL", "http://127.0.0.1:9/", 1);

    keepRuntimeLibrariesLoaded();
    WindowManagerAtoms windowManagerAtoms;
    juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
