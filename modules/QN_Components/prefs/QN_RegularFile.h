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
        follows them, at most 40, and within a folder that another account may write (through its
        group or as anyone) only when the link belongs to the user or to the folder's owner. Below
        the last folder that exists, names are taken as written: saves make those folders. Empty
        when the path is not absolute, loops, or passes a link that must not be followed.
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

    /** The user's home folder: HOME when it is an absolute path, as the C library takes it,
        otherwise the account's home in the system's user database. Empty when neither is one.
    */
    std::string homeFolder();

    /** True when this process runs as the superuser and the nearest folder that exists on the way
        to the path belongs to another account: what it saved there, that account could not change.
    */
    bool isForeignToSuperuser (const std::string& path);

    /** Keeps the bytes in a new file, private to the user, named after `nextTo` with the suffix
        appended (numbered when that name is taken). Returns its path, or an empty one.
    */
    std::string keepAside (const juce::MemoryBlock& bytes, const std::string& nextTo, const std::string& suffix);

    //==============================================================================
    /** The regular file at a resolved path, opened (made empty when missing, and its folders with
        it) and locked with the system's file lock, which keeps every other save of the file out,
        whoever makes it and through whichever links: there is no lock file of its own that another
        account could plant, hold or leave behind. A save renames a new file over the one it locked,
        so a lock taken on a file that is no longer at the path counts for nothing and is taken
        again on the new one.
    */
    class LockedFile
    {
    public:
        enum class Status
        {
            held,
            busy,   // another save holds the file: try again soon
            failed  // something else is there, or the file can't be opened or made
        };

        /** Tries once, never waiting for another save. */
        explicit LockedFile (const std::string& resolvedPath);
        ~LockedFile();

        Status getStatus() const noexcept { return status; }

        /** The first maxBytes bytes (or fewer) of the locked file. */
        Contents read (size_t maxBytes) const;

        /** Replaces the locked file with the bytes, through a new file of a fresh name beside it
            that is on the disk, with its folder, before it takes the file's place. The new file
            keeps the old one's permission bits, and its group where the user is in it. What killed
            saves of the user's left beside the file is removed first.
        */
        bool replace (const void* data, size_t numBytes) const;

    private:
        const std::string path;
        int descriptor = -1;
        Status status = Status::failed;

        JUCE_DECLARE_NON_COPYABLE (LockedFile)
    };
} // namespace RegularFile

} // namespace QN
