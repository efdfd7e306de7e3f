#pragma once

namespace QN
{

/** Reading and writing small files that must be plain files. A preferences path may end, through
    links, at a FIFO (whose open blocks until a writer comes), a device (endless, or the system's
    own) or a folder; none of those is ever opened for reading, written or replaced.
*/
namespace RegularFile
{
    struct Contents
    {
        enum class Status
        {
            missing,    // nothing there (or a link that leads nowhere)
            read,       // a regular file: bytes holds its start
            unreadable  // something else is there, or it could not be read
        };

        Status status = Status::missing;
        juce::MemoryBlock bytes;
    };

    /** The first maxBytes bytes (or fewer) of the file at the end of f's links, if it is a
        regular file. Never blocks on what it finds.
    */
    Contents read (const juce::File& f, size_t maxBytes);

    /** True when nothing is at f itself (links not followed) or a regular file is. */
    bool isMissingOrRegular (const juce::File& f);

    /** The permission bits of the file at the end of f's links, where the system has them. */
    std::optional<int> permissionBitsOf (const juce::File& f);

    enum class Creation
    {
        created,
        nameTaken,
        failed
    };

    /** Makes a new file at f, never through a link and never over anything already there, with
        the given mode from the start (the user's umask applies), writes all the bytes and then
        gives it the final permission bits, if any. A file that is not whole is removed again.
    */
    Creation createWithBytes (const juce::File& f, const void* data, size_t numBytes,
                              int creationMode, std::optional<int> finalBits);
} // namespace RegularFile

} // namespace QN
