#pragma once

#include <cstdlib>
#include <dlfcn.h>

namespace QelmTests
{

/** A bare X server (Xvfb without a window manager) lacks a few window-manager atoms that the
    framework looks up, but never creates, when it opens the display; making a window then fails
    with BadAtom. This names them before the framework connects, and keeps its connection open so
    that the server does not reset and forget them.
*/
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        using Sync = int (*) (void*, int);

        if (auto sync = reinterpret_cast<Sync> (dlsym (library, "XSync")))
            sync (display, 0);
    }

    void* library = nullptr;
    void* display = nullptr;
};

inline const WindowManagerAtoms windowManagerAtoms;

} // namespace QelmTests
