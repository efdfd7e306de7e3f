#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <grp.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

/** Lets a test run part of itself as a process of its own: the test binary started as
    `<binary> --child <name> [--as <uid>] [arguments...]` runs the function registered under that
    name instead of the tests, and exits with what it returns. With --as, a child started by the
    superuser first becomes that account (with the group of the same number and no other), so that
    a suite run as root can show what a user meets.
*/
namespace ChildMode
{
    using Function = std::function<int (const std::vector<std::string>& arguments)>;

    inline std::map<std::string, Function>& functions()
    {
        static std::map<std::string, Function> registered;
        return registered;
    }

    /** Registers a function as a child, at static initialisation. */
    struct Registration
    {
        Registration (const std::string& name, Function function) { functions()[name] = std::move (function); }
    };

    /** The exit code of the child that argv names, if it names one. */
    inline std::optional<int> runIfAsked (int argc, char** argv)
    {
        if (argc < 3 || std::string (argv[1]) != "--child")
            return {};

        const auto found = functions().find (argv[2]);

        if (found == functions().end())
            return 2;

        std::vector<std::string> arguments (argv + 3, argv + argc);

        if (arguments.size() >= 2 && arguments[0] == "--as")
        {
            const auto id = (uid_t) std::stoul (arguments[1]);

            if (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) id) != 0 || ::setuid (id) != 0)
                return 3;

            arguments.erase (arguments.begin(), arguments.begin() + 2);
        }

        const juce::ScopedJuceInitialiser_GUI juce;
        return found->second (arguments);
    }

    /** Starts a registered child from this test binary; as the given account only where this
        process is the superuser.
    */
    inline bool start (juce::ChildProcess& child, const std::string& name, const std::vector<std::string>& arguments,
                       std::optional<uid_t> as = {})
    {
        juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                    "--child", juce::String (name) };

        if (as.has_value() && ::geteuid() == 0)
            command.addArray ({ "--as", juce::String ((int) *as) });

        for (const auto& argument : arguments)
            command.add (juce::String::fromUTF8 (argument.c_str()));

        return child.start (command);
    }

    /** What a child reports when a step fails, and its exit code. */
    inline int failure (const char* step)
    {
        std::cout << step << std::endl;
        return 1;
    }

    /** How a child that was given a deadline ended. */
    struct Outcome
    {
        bool finished = false; // false: it was still running at the deadline, and was ended
        juce::uint32 exitCode = 0;
        juce::String output;
    };

    /** Runs a registered child to its end, or ends it at the deadline, so that a child that hangs
        fails a test rather than hanging the run.
    */
    inline Outcome run (const std::string& name, const std::vector<std::string>& arguments, int deadlineMs)
    {
        juce::ChildProcess child;
        Outcome outcome;

        if (! start (child, name, arguments))
            return outcome;

        outcome.finished = child.waitForProcessToFinish (deadlineMs);

        if (! outcome.finished)
        {
            child.kill();
            return outcome;
        }

        outcome.output = child.readAllProcessOutput();
        outcome.exitCode = child.getExitCode();
        return outcome;
    }
} // namespace ChildMode
