#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace QN
{

namespace RegularFileDetail
{
   #if ! JUCE_WINDOWS
    /** Closes a file descriptor when it goes. */
    class Descriptor
    {
    public:
        explicit Descriptor (int d) noexcept : fd (d) {}

        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        int get() const noexcept { return fd; }

        /** Closes it now; false when the system reports an error, such as bytes that never arrived. */
        bool close() noexcept
        {
            const auto closed = ::close (fd) == 0;
            fd = -1;
            return closed;
        }

    private:
        int fd;

        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    // A missing folder on the way means there is no file either.
    bool meansMissing (int error) noexcept
    {
        return error == ENOENT || error == ENOTDIR;
    }

    bool writeAll (int fd, const char* data, size_t numBytes) noexcept
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, data, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    /** Up to maxBytes, the block growing with what arrives: a file's size may change while it is read. */
    bool readUpTo (int fd, juce::MemoryBlock& bytes, size_t maxBytes, size_t expectedSize)
    {
        size_t filled = 0;
        bytes.setSize (juce::jmin (maxBytes, expectedSize + 1));

        for (;;)
        {
            if (filled == bytes.getSize())
            {
                if (filled >= maxBytes)
                    break;

                bytes.setSize (juce::jmin (maxBytes, juce::jmax ((size_t) 4096, 2 * filled)));
            }

            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return false;

            if (got == 0)
                break;

            filled += (size_t) got;
        }

        bytes.setSize (filled);
        return true;
    }
   #endif
} // namespace RegularFileDetail

//==============================================================================
namespace RegularFile
{
    Contents read (const juce::File& f, size_t maxBytes)
    {
        Contents contents;

       #if JUCE_WINDOWS
        if (! f.exists())
            return contents;

        contents.status = Contents::Status::unreadable;
        juce::FileInputStream in (f);

        if (f.isDirectory() || ! in.openedOk())
            return contents;

        in.readIntoMemoryBlock (contents.bytes, (juce::pointer_sized_int) maxBytes);

        if (! in.getStatus().failed())
            contents.status = Contents::Status::read;
       #else
        using namespace RegularFileDetail;

        const auto& path = f.getFullPathName();
        struct stat info {};

        // Looked at before anything is opened: opening a device can do something by itself.
        if (::stat (path.toRawUTF8(), &info) != 0)
        {
            if (! meansMissing (errno))
                contents.status = Contents::Status::unreadable;

            return contents;
        }

        contents.status = Contents::Status::unreadable;

        if (! S_ISREG (info.st_mode))
            return contents;

        // Checked again on what was opened, as the path may have changed in between.
        const Descriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

        if (fd.get() < 0 || ::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
            return contents;

        if (readUpTo (fd.get(), contents.bytes, maxBytes, (size_t) juce::jmax ((off_t) 0, info.st_size)))
            contents.status = Contents::Status::read;
       #endif

        return contents;
    }

    bool isMissingOrRegular (const juce::File& f)
    {
       #if JUCE_WINDOWS
        return ! f.isDirectory();
       #else
        struct stat info {};

        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return errno == ENOENT;

        return S_ISREG (info.st_mode);
       #endif
    }

    std::optional<int> permissionBitsOf (const juce::File& f)
    {
       #if JUCE_WINDOWS
        juce::ignoreUnused (f);
        return {};
       #else
        struct stat info {};

        if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return {};

        return (int) (info.st_mode & 0777);
       #endif
    }

    Creation createWithBytes (const juce::File& f, const void* data, size_t numBytes,
                              int creationMode, std::optional<int> finalBits)
    {
       #if JUCE_WINDOWS
        juce::ignoreUnused (creationMode, finalBits);

        if (f.exists())
            return Creation::nameTaken;

        auto whole = false;

        {
            juce::FileOutputStream out (f);

            if (out.openedOk())
            {
                whole = out.write (data, numBytes);
                out.flush();
                whole = whole && ! out.getStatus().failed();
            }
        }

        // A short write (a disk filling up) raises no error there, so the size that arrived is the proof.
        if (whole && f.getSize() == (juce::int64) numBytes)
            return Creation::created;

        f.deleteFile();
        return Creation::failed;
       #else
        using namespace RegularFileDetail;

        const auto& path = f.getFullPathName();
        Descriptor fd (::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                               (mode_t) creationMode));

        if (fd.get() < 0)
            return errno == EEXIST ? Creation::nameTaken : Creation::failed;

        const auto whole = writeAll (fd.get(), static_cast<const char*> (data), numBytes)
                        && (! finalBits.has_value() || ::fchmod (fd.get(), (mode_t) *finalBits) == 0)
                        && fd.close();

        if (whole)
            return Creation::created;

        ::unlink (path.toRawUTF8());
        return Creation::failed;
       #endif
    }
} // namespace RegularFile

} // namespace QN
