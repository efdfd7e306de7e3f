#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QN
{

namespace RegularFileDetail
{
    // As many links as the system itself follows before it gives up.
    constexpr int maxLinks = 40;

    // Each damaged file gets one copy, so this many only piles up over years of damage.
    constexpr int maxNumberedCopies = 1000;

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

        int release() noexcept { return std::exchange (fd, -1); }

        /** Closes it now; false when the system reports an error, such as bytes that never arrived. */
        bool close() noexcept { return ::close (release()) == 0; }

    private:
        int fd;

        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** The folder and the last name of an absolute path. */
    std::pair<std::string, std::string> split (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return { path.substr (0, juce::jmax ((size_t) 1, slash)), path.substr (slash + 1) };
    }

    std::string join (const std::string& folder, const std::string& name)
    {
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    }

    // The system stops at "." and ".." in names that do not exist yet, and so does this.
    bool isPlainName (const std::string& name)
    {
        return ! name.empty() && name != "." && name != "..";
    }

    // A missing folder on the way means there is no file either.
    bool meansMissing (int error) noexcept
    {
        return error == ENOENT || error == ENOTDIR;
    }

    /** The folder as the system resolves it; below the last one that exists, the names as written. */
    std::optional<std::string> realFolder (const std::string& folder)
    {
        if (auto* real = ::realpath (folder.c_str(), nullptr))
        {
            std::string result (real);
            ::free (real);
            return result;
        }

        if (errno != ENOENT)
            return {};

        const auto [parent, name] = split (folder);

        if (! isPlainName (name))
            return {};

        const auto realParent = realFolder (parent);
        return realParent.has_value() ? std::optional (join (*realParent, name)) : std::nullopt;
    }

    /** The system's rule for links in sticky folders that every account may write
        (fs.protected_symlinks), applied whatever the machine's setting: another account could
        otherwise point the user's file at any file of the user's.
    */
    bool mayFollow (const struct stat& link, const struct stat& folder) noexcept
    {
        const auto shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        return ! shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
    }

    std::string linkText (const std::string& path)
    {
        char text[PATH_MAX];
        const auto length = ::readlink (path.c_str(), text, sizeof (text));
        return length > 0 && (size_t) length < sizeof (text) ? std::string (text, (size_t) length) : std::string();
    }

    bool makeFolders (const std::string& folder)
    {
        if (::mkdir (folder.c_str(), 0777) == 0 || errno == EEXIST)
            return true;

        if (errno != ENOENT)
            return false;

        const auto parent = split (folder).first;
        return parent != folder && makeFolders (parent) && (::mkdir (folder.c_str(), 0777) == 0 || errno == EEXIST);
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

    enum class Creation
    {
        created,
        nameTaken,
        failed
    };

    /** Makes a new file at path, never through a link and never over anything there, with the
        given mode (the user's umask applies), and writes all the bytes durably. With `like`, the
        file takes that one's permission bits, and its owner and group where the system lets this
        process set them (the owner only for the superuser, a group only one the user is in). A
        file that is not whole is removed again.
    */
    Creation writeNewFile (const std::string& path, const void* data, size_t numBytes, mode_t mode, const struct stat* like)
    {
        Descriptor fd (::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));

        if (fd.get() < 0)
            return errno == EEXIST ? Creation::nameTaken : Creation::failed;

        if (like != nullptr && ::fchown (fd.get(), like->st_uid, like->st_gid) != 0)
            (void) ::fchown (fd.get(), (uid_t) -1, like->st_gid);

        const auto whole = writeAll (fd.get(), static_cast<const char*> (data), numBytes)
                           && (like == nullptr || ::fchmod (fd.get(), like->st_mode & 0777) == 0)
                           && ::fsync (fd.get()) == 0
                           && fd.close();

        if (whole)
            return Creation::created;

        ::unlink (path.c_str());
        return Creation::failed;
    }

    void syncFolder (const std::string& folder)
    {
        const Descriptor fd (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (fd.get() >= 0)
            ::fsync (fd.get());
    }

    //==============================================================================
    // One for every file: saves are short, and so are the waits for them.
    std::mutex& savesInThisProcess()
    {
        static std::mutex mutex;
        return mutex;
    }

    bool isPast (juce::uint32 deadline) noexcept
    {
        return (juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0;
    }

    // Polled as the file lock is: std::timed_mutex::try_lock_for waits in
    // pthread_mutex_clocklock, which ThreadSanitizer does not see, so it reports every unlock.
    bool lockBefore (std::unique_lock<std::mutex>& lock, juce::uint32 deadline)
    {
        while (! lock.try_lock())
        {
            if (isPast (deadline))
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** The lock file, made if missing; anything there but a regular file of the user's own is
        replaced by a new one, made aside and renamed over it.
    */
    int openLockFile (const std::string& path)
    {
        Descriptor fd (::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        struct stat info {};

        if (fd.get() >= 0 && ::fstat (fd.get(), &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid())
            return fd.release();

        auto fresh = path + ".XXXXXX";
        Descriptor made (::mkostemp (fresh.data(), O_CLOEXEC));

        if (made.get() < 0)
            return -1;

        if (::rename (fresh.c_str(), path.c_str()) != 0)
        {
            ::unlink (fresh.c_str());
            return -1;
        }

        return made.release();
    }

    bool lockBefore (int fd, juce::uint32 deadline)
    {
        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                return true;

            if (errno == EINTR)
                continue;

            if (errno != EWOULDBLOCK || isPast (deadline))
                return false;

            juce::Thread::sleep (1);
        }
    }

    // A lock file replaced while this process waited for it no longer keeps anyone out.
    bool isStillAt (int fd, const std::string& path)
    {
        struct stat locked {}, there {};
        return ::fstat (fd, &locked) == 0 && ::lstat (path.c_str(), &there) == 0
               && locked.st_dev == there.st_dev && locked.st_ino == there.st_ino;
    }
} // namespace RegularFileDetail

//==============================================================================
namespace RegularFile
{
    using namespace RegularFileDetail;

    std::optional<std::string> resolve (const std::string& path)
    {
        if (path.empty() || path[0] != '/')
            return {};

        auto current = path;

        for (int i = 0; i <= maxLinks; ++i)
        {
            const auto [folderAsWritten, name] = split (current);
            const auto folder = realFolder (folderAsWritten);

            if (! folder.has_value() || ! isPlainName (name))
                return {};

            current = join (*folder, name);
            struct stat link {}, holder {};

            if (::lstat (current.c_str(), &link) != 0)
                return meansMissing (errno) ? std::optional (current) : std::nullopt;

            if (! S_ISLNK (link.st_mode))
                return current;

            if (::stat (folder->c_str(), &holder) != 0 || ! mayFollow (link, holder))
                return {};

            const auto text = linkText (current);

            if (text.empty())
                return {};

            current = text[0] == '/' ? text : join (*folder, text);
        }

        return {};
    }

    Contents read (const std::string& path, size_t maxBytes)
    {
        Contents contents;
        const auto resolved = resolve (path);
        struct stat info {};

        // Looked at before anything is opened: opening a device can do something by itself.
        if (resolved.has_value() && ::lstat (resolved->c_str(), &info) != 0)
        {
            if (! meansMissing (errno))
                contents.status = Contents::Status::unreadable;

            return contents;
        }

        contents.status = Contents::Status::unreadable;

        if (! resolved.has_value() || ! S_ISREG (info.st_mode))
            return contents;

        // Checked again on what was opened, as the path may have changed in between.
        const Descriptor fd (::open (resolved->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));

        if (fd.get() < 0 || ::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
            return contents;

        // The size may change while the file is read, so the bytes are read until none come.
        juce::MemoryOutputStream bytes;
        char chunk[16384];

        while (bytes.getDataSize() < maxBytes)
        {
            const auto got = ::read (fd.get(), chunk, juce::jmin (sizeof (chunk), maxBytes - bytes.getDataSize()));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return contents;

            if (got == 0)
                break;

            bytes.write (chunk, (size_t) got);
        }

        contents.status = Contents::Status::read;
        contents.bytes = bytes.getMemoryBlock();
        return contents;
    }

    bool replace (const std::string& resolvedPath, const void* data, size_t numBytes)
    {
        struct stat old {};
        const auto exists = ::lstat (resolvedPath.c_str(), &old) == 0;

        if (exists ? ! S_ISREG (old.st_mode) : ! meansMissing (errno))
            return false;

        // Only saves under the same lock write here, so one found here was left by a killed save.
        const auto temporary = temporaryFileFor (resolvedPath);

        if (::unlink (temporary.c_str()) != 0 && errno != ENOENT)
            return false;

        if (writeNewFile (temporary, data, numBytes, exists ? 0600 : 0666, exists ? &old : nullptr) != Creation::created)
            return false;

        if (::rename (temporary.c_str(), resolvedPath.c_str()) != 0)
        {
            ::unlink (temporary.c_str());
            return false;
        }

        syncFolder (split (resolvedPath).first);
        return true;
    }

    std::string temporaryFileFor (const std::string& resolvedPath)
    {
        return resolvedPath + ".saving";
    }

    std::string keepAside (const juce::MemoryBlock& bytes, const std::string& nextTo, const std::string& suffix)
    {
        for (int i = 1; i <= maxNumberedCopies; ++i)
        {
            const auto copy = nextTo + suffix + (i == 1 ? std::string() : " (" + std::to_string (i) + ")");

            switch (writeNewFile (copy, bytes.getData(), bytes.getSize(), 0600, nullptr))
            {
                case Creation::created:    return copy;
                case Creation::nameTaken:  break;
                case Creation::failed:     return {};
            }
        }

        return {};
    }

    //==============================================================================
    Lock::Lock (const std::string& resolvedPath, int timeoutMs)
        : withinProcess (savesInThisProcess(), std::defer_lock)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        const auto path = fileFor (resolvedPath);

        if (! lockBefore (withinProcess, deadline) || ! makeFolders (split (resolvedPath).first))
            return;

        do
        {
            Descriptor fd (openLockFile (path));

            if (fd.get() < 0 || ! lockBefore (fd.get(), deadline))
                return;

            if (isStillAt (fd.get(), path))
            {
                descriptor = fd.release();
                return;
            }
        }
        while (! isPast (deadline));
    }

    Lock::~Lock()
    {
        // Closing the file lets go of its lock.
        if (descriptor >= 0)
            ::close (descriptor);
    }

    std::string Lock::fileFor (const std::string& resolvedPath)
    {
        return resolvedPath + ".lock";
    }
} // namespace RegularFile

} // namespace QN
