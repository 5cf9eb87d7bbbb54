#include "library/KeepCodeLoaded.h"

#include <juce_core/juce_core.h>

#include <mutex>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

void keepOwnModuleLoaded()
{
    static std::once_flag once;

    std::call_once (once, []
    {
        // The module is found by the address of a function it holds. Pinned, it is never unloaded
        // before the process ends, however often the host closes it.
       #if JUCE_WINDOWS
        HMODULE module = nullptr;
        ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR> (&keepOwnModuleLoaded), &module);
       #else
        Dl_info info {};

        if (::dladdr (reinterpret_cast<void*> (&keepOwnModuleLoaded), &info) != 0 && info.dli_fname != nullptr)
            ::dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
       #endif
    });
}
