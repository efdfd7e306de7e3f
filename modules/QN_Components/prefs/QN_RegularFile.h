#pragma once

namespace QN
{

/** Small files that must be plain files, read whole and replaced whole. Paths are the system's
    bytes (std::string), never juce::String, which would mis-decode a name that is not UTF-8.
    POSIX systems only (Linux, macOS).

    A path may end, through links, at a FIFO (whose open blocks until a writer comes), a device or
    a folder: none of those is ever opened for reading, written or replaced.
*/
namespace RegularFile
{
    /** Where reads and saves through an absolute path arrive: its folder as the system resolves it
        and a last name that is no link. Links at the end of the path are followed as the system
        follows them, at most 40, and within a sticky folder that every account may write only
        when the link belongs to the user or to the folder's owner. Below the last folder that
        exists, names are taken as written: saves make those folders. Empty when the path is not
        absolute, loops, or passes a link that must not be followed.
    */
    std::optional<std::string> resolve (const std::string& path);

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

    /** The first maxBytes bytes (or fewer) of the regular file that path resolves to. Never
        blocks on what it finds.
    */
    Contents read (const std::string& path, size_t maxBytes);

    /** Replaces the file at a resolved path with the bytes, or makes it, through a temporary file
        beside it that is made durable before it takes the file's place. The new file keeps the
        old one's permission bits, and its owner and group where the system lets this process set
        them. Only a regular file is replaced. The temporary file has a fixed name (see
        temporaryFileFor), so callers hold the file's Lock.
    */
    bool replace (const std::string& resolvedPath, const void* data, size_t numBytes);

    std::string temporaryFileFor (const std::string& resolvedPath);

    /** Keeps the bytes in a new file, private to the user, named after `nextTo` with the suffix
        appended (numbered when that name is taken). Returns its path, or an empty one.
    */
    std::string keepAside (const juce::MemoryBlock& bytes, const std::string& nextTo, const std::string& suffix);

    //==============================================================================
    /** Keeps every other save of one file out while it lives, if it got the lock within the
        timeout: other threads of this process and other processes alike.

        The lock is a file beside the resolved file (see fileFor), so everything that writes
        that file, through whichever links, takes the same lock, and its folder is the one that
        saves must be able to write anyway. Only a regular file of the user's own serves: one
        left by the superuser, put there by another account, or that is no file at all is
        replaced by a fresh one, so no stray file can stop saves. File locks are not meant to
        keep the threads of one process apart (some file systems lock per process), so a lock
        within the process comes first.
    */
    class Lock
    {
    public:
        Lock (const std::string& resolvedPath, int timeoutMs);
        ~Lock();

        bool isHeld() const noexcept { return descriptor >= 0; }

        static std::string fileFor (const std::string& resolvedPath);

    private:
        std::unique_lock<std::mutex> withinProcess;
        int descriptor = -1;

        JUCE_DECLARE_NON_COPYABLE (Lock)
    };
} // namespace RegularFile

} // namespace QN
