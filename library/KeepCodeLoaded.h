#pragma once

/** Keeps the module that holds the program's code (the plug-in's shared library, as a host loaded
    it) in memory until the process ends, whatever the host does to unload it.

    A host that closes a project lets go of the plug-in's last instance and may unload the module
    at once (JUCE's own hosting calls its exit function and closes the library). A thread of ours
    that runs on past that moment (a file reading left to end alone, a network request) would then
    go on in code that is no longer mapped and take the host down. Whatever starts such a thread
    calls this first: the module is pinned, so it stays mapped, with its globals, until the process
    ends. In a program that links the code into its executable there is nothing to pin.

    Pins once per process; later calls cost an atomic check. Any thread.
*/
void keepOwnModuleLoaded();
