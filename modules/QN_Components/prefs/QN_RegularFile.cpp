#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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
        (fs.protected_symlinks), applied whatever the machine's setting and to every folder that
        another account may write: that account could otherwise point the user's file at any file
        of the user's.
    */
    bool mayFollow (const struct stat& link, const struct stat& folder) noexcept
    {
        const auto shared = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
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

    /** Writes all the bytes into a new file and puts them on the disk. With `like`, the file takes
        that one's permission bits, and its group where the user is in it. False when any of it failed.
    */
    bool writeDurably (int fd, const void* data, size_t numBytes, const struct stat* like)
    {
        if (like != nullptr)
            (void) ::fchown (fd, (uid_t) -1, like->st_gid);

        return writeAll (fd, static_cast<const char*> (data), numBytes)
               && (like == nullptr || ::fchmod (fd, like->st_mode & 0777) == 0)
               && ::fsync (fd) == 0;
    }

    void syncFolder (const std::string& folder)
    {
        const Descriptor fd (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (fd.get() >= 0)
            ::fsync (fd.get());
    }

    /** The first maxBytes bytes of an open file, read until none come, as its size may change. */
    std::optional<juce::MemoryBlock> readFrom (int fd, size_t maxBytes)
    {
        juce::MemoryOutputStream bytes;
        char chunk[16384];

        while (bytes.getDataSize() < maxBytes)
        {
            const auto got = ::pread (fd, chunk, juce::jmin (sizeof (chunk), maxBytes - bytes.getDataSize()),
                                      (off_t) bytes.getDataSize());

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return {};

            if (got == 0)
                break;

            bytes.write (chunk, (size_t) got);
        }

        return bytes.getMemoryBlock();
    }

    // Each new file gets a fresh name from this, so that no file another account puts at a fixed
    // name can stop saves; what a killed save left is found by it too.
    std::string temporaryPrefixFor (const std::string& name)
    {
        return name + ".saving";
    }

    /** Removes the user's own files that killed saves of the named file left in the folder. Only
        called under the file's lock, when no save of it is under way.
    */
    void removeLeftovers (const std::string& folder, const std::string& name)
    {
        auto* dir = ::opendir (folder.c_str());

        if (dir == nullptr)
            return;

        const auto prefix = temporaryPrefixFor (name);

        while (const auto* entry = ::readdir (dir))
        {
            struct stat info {};

            if (std::strncmp (entry->d_name, prefix.c_str(), prefix.size()) == 0
                 && ::fstatat (::dirfd (dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid())
                ::unlinkat (::dirfd (dir), entry->d_name, 0);
        }

        ::closedir (dir);
    }

    // A file replaced between this process's open and its lock no longer keeps anyone out.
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

        if (auto bytes = readFrom (fd.get(), maxBytes))
        {
            contents.status = Contents::Status::read;
            contents.bytes = std::move (*bytes);
        }

        return contents;
    }

    std::string homeFolder()
    {
        const auto* home = std::getenv ("HOME");

        if (home == nullptr || home[0] != '/')
            if (const auto* account = ::getpwuid (::getuid()))
                home = account->pw_dir;

        return home != nullptr && home[0] == '/' ? home : std::string();
    }

    bool isForeignToSuperuser (const std::string& path)
    {
        if (::geteuid() != 0)
            return false;

        auto folder = split (path).first;
        struct stat info {};

        while (::stat (folder.c_str(), &info) != 0)
        {
            if (! meansMissing (errno) || folder == "/")
                return false;

            folder = split (folder).first;
        }

        return info.st_uid != 0;
    }

    std::string keepAside (const juce::MemoryBlock& bytes, const std::string& nextTo, const std::string& suffix)
    {
        for (int i = 1; i <= maxNumberedCopies; ++i)
        {
            const auto copy = nextTo + suffix + (i == 1 ? std::string() : " (" + std::to_string (i) + ")");

            // Never through a link, and never over anything there.
            Descriptor fd (::open (copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));

            if (fd.get() < 0 && errno == EEXIST)
                continue;

            if (fd.get() < 0)
                return {};

            if (writeDurably (fd.get(), bytes.getData(), bytes.getSize(), nullptr) && fd.close())
                return copy;

            ::unlink (copy.c_str());
            return {};
        }

        return {};
    }

    //==============================================================================
    LockedFile::LockedFile (const std::string& resolvedPath)
        : path (resolvedPath)
    {
        if (! makeFolders (split (path).first))
            return;

        // Each turn finds a file that another save has just replaced; after a few, it is busy.
        for (int turn = 0; turn < 3; ++turn)
        {
            struct stat info {};

            // Looked at before anything is opened or made: opening a device can do something by itself.
            if (::lstat (path.c_str(), &info) == 0 ? ! S_ISREG (info.st_mode) : ! meansMissing (errno))
                return;

            Descriptor fd (::open (path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));

            if (fd.get() < 0 || ::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
                return;

            while (::flock (fd.get(), LOCK_EX | LOCK_NB) != 0)
            {
                if (errno != EINTR)
                {
                    status = errno == EWOULDBLOCK ? Status::busy : Status::failed;
                    return;
                }
            }

            if (isStillAt (fd.get(), path))
            {
                descriptor = fd.release();
                status = Status::held;
                return;
            }
        }

        status = Status::busy;
    }

    LockedFile::~LockedFile()
    {
        // Closing the file lets go of its lock.
        if (descriptor >= 0)
            ::close (descriptor);
    }

    Contents LockedFile::read (size_t maxBytes) const
    {
        Contents contents;
        contents.status = Contents::Status::unreadable;

        if (status == Status::held)
        {
            if (auto bytes = readFrom (descriptor, maxBytes))
            {
                contents.status = Contents::Status::read;
                contents.bytes = std::move (*bytes);
            }
        }

        return contents;
    }

    bool LockedFile::replace (const void* data, size_t numBytes) const
    {
        struct stat old {};

        if (status != Status::held || ::fstat (descriptor, &old) != 0)
            return false;

        const auto [folder, name] = split (path);
        removeLeftovers (folder, name);

        auto temporary = join (folder, temporaryPrefixFor (name) + "-XXXXXX");
        Descriptor fd (::mkostemp (temporary.data(), O_CLOEXEC));

        if (fd.get() < 0)
            return false;

        if (! writeDurably (fd.get(), data, numBytes, &old) || ! fd.close()
             || ::rename (temporary.c_str(), path.c_str()) != 0)
        {
            ::unlink (temporary.c_str());
            return false;
        }

        syncFolder (folder);
        return true;
    }
} // namespace RegularFile

} // namespace QN
