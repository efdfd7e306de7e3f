#pragma once

namespace QN
{

/** Replacing a small file whole, never leaving it half written and never undoing what the user
    set up around it: a symbolic link stays a link and its target gets the new contents, and the
    new file keeps the old one's permission bits.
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

    /** Writes the text to a temporary file in the target's folder (made if missing) and renames it
        over the target once every byte has arrived. The target should be no link: a rename
        replaces a link itself. Only a regular file is replaced.
    */
    bool replaceWithText (const juce::File& target, const juce::String& text);

    /** Copies the source next to `nextTo`, named after it with the suffix appended (numbered when
        that name is taken), with the source's permission bits.
    */
    bool copyAside (const juce::File& source, const juce::File& nextTo, const juce::String& suffix);
} // namespace FileReplacement

} // namespace QN
