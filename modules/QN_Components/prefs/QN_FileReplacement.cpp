#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace QN
{

namespace FileReplacement
{
    // As many links as the system itself follows before it gives up.
    constexpr int maxLinks = 40;

    void setPermissionBits (const juce::File& f, std::optional<int> bits)
    {
       #if JUCE_WINDOWS
        juce::ignoreUnused (f, bits);
       #else
        if (bits.has_value())
            ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) *bits);
       #endif
    }

    //==============================================================================
    juce::File followLinks (const juce::File& f)
    {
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

        return {};
    }

    bool replaceWithText (const juce::File& target, const juce::String& text)
    {
        if (target == juce::File() || ! RegularFile::isMissingOrRegular (target) || ! target.getParentDirectory().createDirectory())
            return false;

        const auto bits = RegularFile::permissionBitsOf (target);
        const auto numBytes = text.getNumBytesAsUTF8();
        juce::TemporaryFile temp (target);

        {
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk())
                return false;

            // Before anything is written, so that a private file's contents are never open to others.
            setPermissionBits (temp.getFile(), bits);

            if (! out.write (text.toRawUTF8(), numBytes))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // A short write (a disk filling up) raises no error, so the size that arrived is the proof.
        return temp.getFile().getSize() == (juce::int64) numBytes && temp.overwriteTargetFileWithTemporary();
    }

    bool copyAside (const juce::File& source, const juce::File& nextTo, const juce::String& suffix)
    {
        juce::FileInputStream in (source);

        if (! in.openedOk())
            return false;

        const auto copy = nextTo.getParentDirectory().getNonexistentChildFile (nextTo.getFileName() + suffix, {}, true);
        auto copied = false;

        {
            juce::FileOutputStream out (copy);

            if (out.openedOk())
            {
                setPermissionBits (copy, RegularFile::permissionBitsOf (source));
                copied = out.writeFromInputStream (in, -1) == in.getTotalLength();
                out.flush();
                copied = copied && ! out.getStatus().failed();
            }
        }

        copied = copied && copy.getSize() == in.getTotalLength();

        if (! copied)
            copy.deleteFile();

        return copied;
    }
} // namespace FileReplacement

} // namespace QN
