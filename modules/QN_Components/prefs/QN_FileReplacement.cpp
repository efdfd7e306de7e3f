#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdlib>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace QN
{

namespace FileReplacementDetail
{
    // As many links as the system itself follows before it gives up.
    constexpr int maxLinks = 40;

    // Each damaged file gets one copy, so this many only piles up over years of damage.
    constexpr int maxNumberedCopies = 1000;

   #if ! JUCE_WINDOWS
    /** The system's own resolution of a path that exists: no links, no "." or "..". */
    std::optional<juce::String> realPathOf (const juce::String& path, int& error)
    {
        auto* resolved = ::realpath (path.toRawUTF8(), nullptr);

        if (resolved == nullptr)
        {
            error = errno;
            return {};
        }

        const auto result = juce::String::fromUTF8 (resolved);
        ::free (resolved);
        return result;
    }

    juce::String folderOf (const juce::String& path)
    {
        const auto slash = path.lastIndexOfChar ('/');
        return slash <= 0 ? juce::String ("/") : path.substring (0, slash);
    }

    /** Where the system finds or makes the file at a path that is no link itself. Folders that
        do not exist yet will be made as plain folders, so below the last one that exists the
        names are taken as written; a "." or ".." there would stop the system, and so it stops here.
    */
    juce::File realLocationOf (const juce::String& path)
    {
        int error = 0;

        if (const auto real = realPathOf (path, error))
            return juce::File (*real);

        const auto name = path.fromLastOccurrenceOf ("/", false, false);

        if (error != ENOENT || name.isEmpty() || name == "." || name == "..")
            return {};

        const auto folder = realLocationOf (folderOf (path));

        // "./" keeps a leading '~' from reading as the home folder.
        return folder == juce::File() ? juce::File() : folder.getChildFile ("./" + name);
    }

    std::optional<juce::String> linkTextOf (const juce::String& path, size_t expectedLength)
    {
        std::vector<char> buffer (juce::jmax ((size_t) 256, expectedLength + 1));

        // Some links report no length of their own, so the buffer grows until the text fits.
        while (buffer.size() <= 65536)
        {
            const auto length = ::readlink (path.toRawUTF8(), buffer.data(), buffer.size());

            if (length < 0)
                return {};

            if ((size_t) length < buffer.size())
                return juce::String::fromUTF8 (buffer.data(), (int) length);

            buffer.resize (2 * buffer.size());
        }

        return {};
    }
   #endif
} // namespace FileReplacementDetail

//==============================================================================
namespace FileReplacement
{
    juce::File followLinks (const juce::File& f)
    {
        using namespace FileReplacementDetail;

       #if JUCE_WINDOWS
        auto current = f;

        for (int i = 0; i <= maxLinks; ++i)
        {
            if (! current.isSymbolicLink())
                return current;

            const auto target = current.getNativeLinkedTarget();

            // A relative target starts from the link's folder; "./" keeps a leading '~' from
            // reading as the home folder.
            current = juce::File::isAbsolutePath (target) && ! target.startsWithChar ('~')
                          ? juce::File (target)
                          : current.getParentDirectory().getChildFile ("./" + target);
        }
       #else
        // Kept as text: a juce::File would resolve ".." by the names alone, while the system
        // resolves it from the real folder, which differs where a folder on the way is a link.
        auto path = f.getFullPathName();

        for (int i = 0; i <= maxLinks; ++i)
        {
            struct stat info {};

            if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return realLocationOf (path);

            const auto text = linkTextOf (path, (size_t) info.st_size);

            if (! text.has_value() || text->isEmpty())
                return {};

            if (text->startsWithChar ('/'))
            {
                path = *text;
                continue;
            }

            int error = 0;
            const auto folder = realPathOf (folderOf (path), error);

            if (! folder.has_value())
                return {};

            path = (folder->endsWithChar ('/') ? *folder : *folder + "/") + *text;
        }
       #endif

        return {};
    }

    //==============================================================================
    Replacement::Replacement (const juce::File& targetToReplace, const juce::String& text)
        : target (targetToReplace),
          temporary (temporaryFileFor (targetToReplace))
    {
        if (target == juce::File() || ! RegularFile::isMissingOrRegular (target)
            || ! target.getParentDirectory().createDirectory())
            return;

        // Only saves under the same lock write here, so one found here was left by a killed save.
        if (! temporary.deleteFile())
            return;

        const auto bits = RegularFile::permissionBitsOf (target);
        const auto creationMode = bits.has_value() ? 0600 : 0666;

        ready = RegularFile::createWithBytes (temporary, text.toRawUTF8(), text.getNumBytesAsUTF8(), creationMode, bits)
                == RegularFile::Creation::created;
    }

    Replacement::~Replacement()
    {
        if (ready)
            temporary.deleteFile();
    }

    bool Replacement::commit()
    {
        if (! ready)
            return false;

        // Straight to the system: the framework's replacement retries, sleeping between attempts.
       #if JUCE_WINDOWS
        if (! temporary.moveFileTo (target))
            return false;
       #else
        if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return false;
       #endif

        ready = false;
        return true;
    }

    juce::File Replacement::temporaryFileFor (const juce::File& target)
    {
        return target.getSiblingFile (target.getFileName() + ".saving");
    }

    //==============================================================================
    juce::File keepAside (const juce::MemoryBlock& bytes, std::optional<int> permissionBits,
                          const juce::File& nextTo, const juce::String& suffix)
    {
        using FileReplacementDetail::maxNumberedCopies;

        const auto name = nextTo.getFileName() + suffix;

        for (int i = 1; i <= maxNumberedCopies; ++i)
        {
            const auto copy = nextTo.getSiblingFile (i == 1 ? name : name + " (" + juce::String (i) + ")");

            switch (RegularFile::createWithBytes (copy, bytes.getData(), bytes.getSize(), 0600, permissionBits))
            {
                case RegularFile::Creation::created:    return copy;
                case RegularFile::Creation::nameTaken:  break;
                case RegularFile::Creation::failed:     return {};
            }
        }

        return {};
    }
} // namespace FileReplacement

} // namespace QN
