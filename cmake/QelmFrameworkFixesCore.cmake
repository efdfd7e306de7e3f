# The mends of JUCE's core module, for cmake/QelmFrameworkFixes.cmake.

#==================================================================================================
# JUCE 7.0.5 takes the user's home folder from HOME whatever it holds. A HOME of "~" (or "~/x") is
# resolved as a path that starts in the home, which is looked up again, without end: the
# Standalone crashed building its settings path, and any host started so crashed opening the
# plug-in's window, as the font list resolves its "~/…" folders. Like the C library, the lookup now
# takes HOME only when it is an absolute path, and the account's home from the user database
# otherwise.
#
# juce_core.cpp includes the lookup's file by a relative path. The format targets take JUCE's
# modules from the shared-code target, the only one in the plug-in's folder that compiles it.
# macOS has a lookup of its own, which this leaves alone.
function (qelm_mend_core_home target)
    if (NOT TARGET ${target} OR NOT CMAKE_SYSTEM_NAME MATCHES "Linux|BSD")
        return()
    endif()

    set (included "native/juce_linux_Files.cpp")
    set (installed "${QELM_JUCE_MODULES_DIR}/juce_core/${included}")
    set (applied "")

    qelm_read_framework_file (text "${installed}")
    qelm_mend_faults (text applied "${installed}"
        "takes HOME as the home folder only when it is an absolute path" [=[
            if (const char* homeDir = getenv ("HOME"))
]=] [=[
            // Mended by QELM's build: any other HOME ("~", a relative or an empty one) was
            // resolved against the home folder again, without end.
            if (const char* homeDir = getenv ("HOME"); homeDir != nullptr && homeDir[0] == '/')
]=])

    if (applied)
        qelm_compile_mended_include (${target} juce_core juce_core.cpp "${included}" text "juce_core" "${applied}")
    endif()
endfunction()
