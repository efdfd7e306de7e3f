#pragma once

#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

#include "common/ChildMode.h"
#include "common/ScopedHome.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace preferences_test
{
// Where the suite runs as the superuser, a child that saves as "the user" becomes this account,
// and files of "another account" belong to the others. None of them needs to exist.
constexpr uid_t userWhenRoot = 65534;
constexpr uid_t otherAccount = 4242;
constexpr uid_t thirdAccount = 4343;

inline bool isRoot() { return ::geteuid() == 0; }

/** How long a test lets a save take before it counts as failed: far beyond any real one. */
constexpr int generousWaitMs = 30000;

/** Saves the store's changes and waits for the writer's try at them, however slow the machine;
    true once they are on the disk.
*/
inline bool saveNow (QN::PreferencesManager& store) { return store.saveIfNeeded (generousWaitMs); }

/** Waits, however slow the machine, until the writer has saved the store's changes, trying again
    as it does while another save holds the file; true once they are on the disk.
*/
inline bool savedSoon (QN::PreferencesManager& store)
{
    store.saveIfNeeded();

    for (int i = 0; i < generousWaitMs && store.needsToBeSaved(); ++i)
        juce::Thread::sleep (1);

    return ! store.needsToBeSaved();
}

/** The account that a child started with ChildMode::start (..., userWhenRoot) runs as. */
inline uid_t savingUser() { return isRoot() ? userWhenRoot : ::geteuid(); }

inline std::string pathOf (const juce::File& f) { return f.getFullPathName().toStdString(); }

/** What the system tells of the node at a path (a link itself, not its target); all zero for none. */
inline struct stat statusOf (const std::string& path)
{
    struct stat info {};
    (void) ::lstat (path.c_str(), &info);
    return info;
}

/** The permission bits of what is at a path (a link itself, not its target), or -1. */
inline int permissionBitsOf (const juce::File& f)
{
    struct stat info {};
    return ::lstat (pathOf (f).c_str(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

/** The bytes at a path, or an empty string. */
inline std::string bytesAt (const std::string& path)
{
    std::string bytes;
    const auto fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[4096];

    for (ssize_t got = 0; fd >= 0 && (got = ::read (fd, chunk, sizeof (chunk))) > 0;)
        bytes.append (chunk, (size_t) got);

    if (fd >= 0)
        ::close (fd);

    return bytes;
}

inline void writeBytesAt (const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    ::close (fd);
    ASSERT_EQ (::chmod (path.c_str(), mode), 0);
}

/** Makes every write past a few bytes fail, as a full disk would, while it lives. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t maxBytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previous;
        limit.rlim_cur = maxBytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

inline void giveTo (const std::string& path, uid_t owner)
{
    ASSERT_EQ (::lchown (path.c_str(), owner, (gid_t) owner), 0) << path;
}

/** Sets a key in the store of the given user file and saves it, in a process of its own that runs
    as the user (see savingUser()); true when the save reported success.
*/
inline bool saveAsTheUser (const std::string& userFile, const juce::String& key, const juce::String& value)
{
    juce::ChildProcess child;

    if (! ChildMode::start (child, "preferences-save", { userFile, key.toStdString(), value.toStdString() }, userWhenRoot))
        return false;

    // 1 is a save that reported failure; anything else is no save at all. The exit code is only
    // there once the child has ended, which may be a moment after its output has.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (generousWaitMs));
    EXPECT_LE (child.getExitCode(), 1u) << output;
    return child.getExitCode() == 0;
}

/** The key/value pairs of a properties file, read as the framework reads them. */
inline juce::StringPairArray readBack (const juce::File& f)
{
    juce::StringPairArray result;
    auto doc = juce::parseXMLIfTagMatches (f, "PROPERTIES");

    if (doc == nullptr)
    {
        ADD_FAILURE() << "not a properties file: " << f.getFullPathName();
        return result;
    }

    for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
    {
        const auto* child = e->getFirstChildElement();
        result.set (e->getStringAttribute ("name"),
                    child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                     : e->getStringAttribute ("val"));
    }

    return result;
}

inline juce::String entries (const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + body + "</PROPERTIES>\n";
}

inline juce::String valueEntry (const juce::String& key, const juce::String& value)
{
    return "<VALUE name=\"" + key + "\" val=\"" + value + "\"/>";
}

/** The names of the files in a folder, sorted. */
inline std::vector<std::string> filesIn (const juce::File& folder)
{
    std::vector<std::string> names;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.push_back (f.getFileName().toStdString());

    std::sort (names.begin(), names.end());
    return names;
}

/** What a folder holds after saves of the file named there: the file, and nothing beside it. */
inline std::vector<std::string> savedFiles (std::vector<std::string> others = {})
{
    others.push_back ("QELM.preferences");
    std::sort (others.begin(), others.end());
    return others;
}

//==============================================================================
/** A scratch home folder with a user file and an all-users file inside it. */
class Preferences : public testing::Test
{
protected:
    ~Preferences() override
    {
        // Names that are not UTF-8 are beyond juce::File, with which the home folder is removed.
        std::error_code ignored;
        std::filesystem::remove_all (pathOf (root), ignored);
    }

    std::unique_ptr<QN::PreferencesManager> makeStore (const QN::PreferencesManager::Keys& keys = {}) const
    {
        return makeStoreOn (userFile, keys);
    }

    std::unique_ptr<QN::PreferencesManager> makeStoreOn (const juce::File& user, const QN::PreferencesManager::Keys& keys = {}) const
    {
        return std::make_unique<QN::PreferencesManager> (QN::PreferencesManager::Files { pathOf (user), pathOf (allUsersFile) }, keys);
    }

    static void writeFile (const juce::File& f, const juce::String& text)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (text, false, false, nullptr));
    }

    static void writeBytes (const juce::File& f, const std::string& bytes)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    static std::string bytesOf (const juce::File& f) { return bytesAt (pathOf (f)); }

    ScopedHome home;
    const juce::File root = home.getFolder();
    const juce::File userFile = root.getChildFile ("user/Quarnel/QELM.preferences");
    const juce::File allUsersFile = root.getChildFile ("all/Quarnel/QELM.preferences");
};
} // namespace preferences_test
