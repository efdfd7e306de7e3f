#pragma once

namespace QN
{

/** Replacing a small file whole, never leaving it half written and never undoing what the user
    set up around it: a symbolic link stays a link and its target gets the new contents, and the
    new file keeps the old one's permission bits. Only a regular file is ever replaced.
*/
namespace FileReplacement
{
    /** The file at the end of f's chain of symbolic links (f itself when it is no link), as the
        system finds it: a relative link is read from the real folder that holds it, whatever
        links lead to that folder, and the result lies in a real folder too. An invalid File when
        the chain loops, is longer than the system would follow, or passes something that is no
        folder.
    */
    juce::File followLinks (const juce::File& f);

    /** A new version of a file, written beside it and put in its place by commit() once every
        byte has arrived; removed again if it is never committed.

        The target must be no link (a rename replaces a link itself) and is replaced only when it
        is a regular file or missing; its folder is made if needed. The temporary file has a fixed
        name, so only one save at a time may make it: callers hold the file's lock. One left behind
        by a save that was killed is replaced. It is private while it is written and then takes the
        target's permission bits (a new file gets the user's usual ones).
    */
    class Replacement
    {
    public:
        Replacement (const juce::File& target, const juce::String& text);
        ~Replacement();

        bool isReady() const noexcept { return ready; }

        /** Puts the new version in place; false if it was not ready or could not be moved. */
        bool commit();

        static juce::File temporaryFileFor (const juce::File& target);

    private:
        const juce::File target, temporary;
        bool ready = false;

        JUCE_DECLARE_NON_COPYABLE (Replacement)
    };

    /** Keeps the bytes in a new file next to `nextTo`, named after it with the suffix appended
        (numbered when that name is taken), with the given permission bits. Returns the new file,
        or an invalid File if none could be made.
    */
    juce::File keepAside (const juce::MemoryBlock& bytes, std::optional<int> permissionBits,
                          const juce::File& nextTo, const juce::String& suffix);
} // namespace FileReplacement

} // namespace QN
