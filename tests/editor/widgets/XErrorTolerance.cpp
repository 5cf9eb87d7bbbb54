// Kept apart from the JUCE headers: Xlib's macros (None, Bool, Status) clash with JUCE's names.
#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

/** JUCE installs its own forgiving X error handler only inside a JUCE application; a test program
    keeps Xlib's default one, which ends the process on the first refused request (a pop-up window
    asks for window-manager hints that a bare Xvfb server lacks). Do as JUCE does in the program.
*/
void tolerateXErrors()
{
    XSetErrorHandler (ignoreXError);
}
