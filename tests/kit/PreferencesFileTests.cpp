/*
 * Tests QN::PreferencesFileFormat, which parses and writes the preference text, and the store the
 * fixture builds on it. Format tests feed parse raw bytes, or check what write keeps under the
 * entry, key and byte limits. Store tests set up the user file as a link, a chain, a FIFO, a
 * device, a folder, or a damaged or oversized file, save with saveNow, and then check what is on
 * disk: which files exist, their modes and owners, and that links stay links. FifoRelease keeps a
 * store that opens a FIFO from hanging the run.
 */
#include "PreferencesTestSupport.h"

#include <atomic>
#include <thread>

#if __has_include(<sys/sysmacros.h>)
 #include <sys/sysmacros.h>
#endif

using namespace preferences_test;

namespace
{
void setPermissionBits (const juce::File& f, int bits)
{
    // A failed ASSERT here ends only this helper, not the calling test, though the failure is
    // still recorded.
    ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), (mode_t) bits), 0);
}

QN::PreferencesFileFormat::Contents parse (const juce::String& text)
{
    // Passes the UTF-8 byte count, not the character count, so non-ASCII text is parsed whole.
    return QN::PreferencesFileFormat::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

QN::PreferencesFileFormat::Contents parse (const std::string& bytes)
{
    // Raw bytes as they would lie on disk, for inputs that are not UTF-8, such as UTF-16 text.
    return QN::PreferencesFileFormat::parse (bytes.data(), bytes.size());
}

/** The kind of node at the end of a path's links (S_IFREG, S_IFIFO, ...), or -1. */
int kindOf (const juce::File& f)
{
    struct stat info {};
    // stat follows links, so a link to a FIFO reports S_IFIFO; a dangling link, a loop or a
    // missing path gives -1.
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
}

/** Opens a FIFO's writing end now and then after a while, so that a reader blocked on opening
    it goes on: the test then fails instead of hanging.
*/
class FifoRelease
{
public:
    explicit FifoRelease (const juce::File& fifo)
        : path (fifo.getFullPathName().toStdString()),
          thread ([this]
          {
              // done is checked each round, every 10 ms, so the destructor's join returns within
              // about one sleep.
              for (int i = 0; ! done; ++i)
              {
                  // Waits about 200 rounds, some two seconds, before acting, which gives the code
                  // under test time to refuse the FIFO on its own; the node is opened only while
                  // it is still a FIFO.
                  if (i > 200 && kindOf (juce::File (path)) == S_IFIFO)
                  {
                      // Opened write-only and non-blocking, the open fails at once while no reader
                      // has the FIFO open, so this thread never blocks. When a reader is waiting
                      // in open, this open lets it through, and the close then gives the reader
                      // end of file.
                      const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

                      if (fd >= 0)
                          ::close (fd);
                  }

                  std::this_thread::sleep_for (std::chrono::milliseconds (10));
              }
          })
    {
    }

    ~FifoRelease()
    {
        // Setting done before join ends the loop; a FifoRelease must outlive every use of the FIFO
        // that could block.
        done = true;
        thread.join();
    }

private:
    // Declared in this order so that path and done are built before thread starts and reads them.
    const std::string path;
    std::atomic<bool> done { false };
    std::thread thread;
};

} // namespace

//==============================================================================
TEST_F (Preferences, EntriesBeyondTheLimitsAreDroppedAndMarkTheFileDamaged)
{
    constexpr auto maxEntries = QN::PreferencesFileFormat::maxEntries;

    juce::String many;

    // i runs from 0 to maxEntries inclusive, which is one entry more than the limit.
    for (int i = 0; i <= maxEntries; ++i)
        many << valueEntry ("key" + juce::String (i), juce::String (i));

    const auto tooMany = parse (entries (many));
    EXPECT_FALSE (tooMany.intact);
    // The first maxEntries entries are kept, key0 up to key(maxEntries - 1), and only the last is
    // dropped.
    EXPECT_EQ (tooMany.entries.size(), maxEntries);
    EXPECT_EQ (tooMany.entries["key0"], "0");
    EXPECT_EQ (tooMany.entries[juce::String ("key") + juce::String (maxEntries - 1)], juce::String (maxEntries - 1));

    // A key written again and again is one entry, in any case, and its last value counts.
    const auto repeated = parse (entries (juce::String::repeatedString (valueEntry ("Theme", "3"), 2000) + valueEntry ("THEME", "4")));
    EXPECT_TRUE (repeated.intact);
    ASSERT_EQ (repeated.entries.size(), 1);
    EXPECT_EQ (repeated.entries.getAllKeys()[0], "Theme");
    EXPECT_EQ (repeated.entries["theme"], "4");

    // A key one character longer than maxKeyLength is dropped on its own, and the entry after it
    // still reads.
    const auto longKey = parse (entries (valueEntry (juce::String::repeatedString ("k", QN::PreferencesFileFormat::maxKeyLength + 1), "1")
                                         + valueEntry ("fps", "3")));
    EXPECT_FALSE (longKey.intact);
    EXPECT_EQ (longKey.entries.size(), 1);
    EXPECT_EQ (longKey.entries["fps"], "3");
}

TEST_F (Preferences, ValuesThatAreXmlAreStoredAsElementsWhileTheFileStaysReadable)
{
    juce::StringPairArray values;
    values.set ("shallow", "<a b=\"1\"><c/></a>");
    // deep nests 31 levels and hostile holds a processing instruction; neither becomes an element.
    values.set ("deep", juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31));
    values.set ("hostile", "<a><?x?>y</a>");

    const auto text = QN::PreferencesFileFormat::write (values).text;
    // Whatever the values hold, the written text as a whole must still pass XmlGuard.
    EXPECT_TRUE (QN::XmlGuard::accepts (text));

    const auto back = parse (text);
    EXPECT_TRUE (back.intact);
    // Values round-trip exactly, whether stored as elements or as text.
    EXPECT_EQ (back.entries, values);

    // Only the value that the guard passes and that fits below its depth limit became an element.
    const auto doc = juce::parseXML (text);
    ASSERT_NE (doc, nullptr);

    // Each entry is an element carrying its name attribute, and only shallow's holds a child
    // element, its <a>.
    for (auto* e : doc->getChildIterator())
        EXPECT_EQ (e->getNumChildElements(), e->getStringAttribute ("name") == "shallow" ? 1 : 0) << e->getStringAttribute ("name");
}

TEST_F (Preferences, TheFrameworksBinaryFormsAreStillRead)
{
    // Files of the framework's two binary kinds, written by juce::PropertiesFile itself.
    for (const auto format : { juce::PropertiesFile::storeAsBinary, juce::PropertiesFile::storeAsCompressedBinary })
    {
        SCOPED_TRACE ((int) format);
        // Cleared on each round so that the second format does not find the first one's file.
        userFile.getParentDirectory().deleteRecursively();

        {
            juce::PropertiesFile::Options options;
            options.storageFormat = format;
            juce::PropertiesFile written (userFile, options);
            written.setValue ("theme", 4);
            written.setValue ("custom_theme_text", "ff102030");
            ASSERT_TRUE (written.save());
        }

        auto store = makeStore();
        EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 4);
        store->getUserSettings()->setValue ("fps", 1);
        // The save replaces the binary file with the store's own text form and keeps the values
        // read from it.
        EXPECT_TRUE (saveNow (*store));

        // Rewritten in the store's own form, with nothing kept aside.
        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["theme"], "4");
        EXPECT_EQ (saved["custom_theme_text"], "ff102030");
        EXPECT_EQ (saved["fps"], "1");
        // savedFiles() lists what a save is expected to leave, so a match means no copy of the
        // binary file was kept aside as damaged.
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles());
    }
}

TEST_F (Preferences, BinaryFilesWhoseCountCannotBeRightAreDamaged)
{
    struct Case
    {
        int count;
        bool intact;
        int numEntries;
    };

    // Each file holds two key and value pairs after the count.
    const Case cases[] = {
        { 2, true, 2 },
        { 1, true, 1 }, // as the framework reads it: the count tells where to stop
        { 3, false, 2 },
        { -1, false, 0 },
        { std::numeric_limits<int>::min(), false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        juce::MemoryOutputStream file;
        // The 'PROP' magic, then the entry count, then null-terminated strings in key, value
        // order.
        file.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        file.writeInt (c.count);

        for (auto* text : { "theme", "4", "fps", "1" })
            file.writeString (text);

        // Parsed straight from memory. A count of 3 asks for a third pair that is not there, so
        // the two read pairs stay but the file counts as damaged; a negative count reads nothing.
        const auto read = QN::PreferencesFileFormat::parse (file.getData(), file.getDataSize());
        EXPECT_EQ (read.intact, c.intact);
        EXPECT_EQ (read.entries.size(), c.numEntries);
    }
}

TEST_F (Preferences, WhatIsWrittenIsReadBackWhole)
{
    using QN::PreferencesFileFormat::maxEntries;
    using QN::PreferencesFileFormat::maxFileBytes;

    struct Case
    {
        const char* what;
        juce::StringPairArray entries;
    };

    // These keys are written ahead of the others, so they keep their places when the limits cut
    // entries.
    const juce::StringArray keysFirst { "width", "theme" };

    // Foreign entries filling every place, and then one of the program's own.
    juce::StringPairArray oneTooMany;

    // maxEntries foreign entries fill every place before width is added as one more.
    for (int i = 0; i < maxEntries; ++i)
        oneTooMany.set ("key" + juce::String (i), juce::String (i));

    oneTooMany.set ("width", "400");

    juce::StringPairArray tooLarge;

    // A hundred values of 1000 bytes each, about 100 kB of text before theme.
    for (int i = 0; i < 100; ++i)
        tooLarge.set ("key" + juce::String (i), juce::String::repeatedString ("v", 1000));

    tooLarge.set ("theme", "3");

    // Small on one line; indented by its depth, each element would take a line of its own.
    juce::StringPairArray deepXml;
    // 25 levels of a around 2000 empty b elements.
    deepXml.set ("layout", juce::String::repeatedString ("<a>", 25) + juce::String::repeatedString ("<b/>", 2000)
                               + juce::String::repeatedString ("</a>", 25));
    deepXml.set ("width", "400");

    const Case cases[] = {
        { "one entry too many", oneTooMany },
        { "values past the byte limit", tooLarge },
        { "a deep value that is XML", deepXml },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The result reports the entries it kept, beside the text.
        const auto written = QN::PreferencesFileFormat::write (c.entries, keysFirst);

        EXPECT_LE (written.text.getNumBytesAsUTF8(), maxFileBytes);
        EXPECT_LE (written.entries.size(), maxEntries);
        // More than one entry is kept: the limits cut entries, not the whole file.
        EXPECT_GT (written.entries.size(), 1);

        // A key given first is kept whenever the caller gave it.
        for (const auto& key : keysFirst)
            EXPECT_EQ (written.entries.containsKey (key), c.entries.containsKey (key)) << key;

        // Every entry written is one the caller gave, on a line of its own.
        for (int i = 0; i < written.entries.size(); ++i)
            EXPECT_EQ (c.entries[written.entries.getAllKeys()[i]], written.entries.getAllValues()[i]);

        // Counts newlines: one per entry and four for the rest of the text, so three entries make
        // seven. A deep value spread over indented lines would break this count.
        EXPECT_EQ (written.text.length() - written.text.removeCharacters ("\n").length(), written.entries.size() + 4);

        const auto back = parse (written.text);
        EXPECT_TRUE (back.intact);
        // What write reports as kept is exactly what parse reads back.
        EXPECT_EQ (back.entries, written.entries);
    }

    // Written without keysFirst, deepXml loses none of its entries.
    EXPECT_EQ (QN::PreferencesFileFormat::write (deepXml).entries, deepXml);
}

TEST_F (Preferences, AFileAtTheEntryLimitStaysWholeAcrossSaves)
{
    juce::String many;

    // Exactly maxEntries entries: at the limit, not past it, so the file reads as intact.
    for (int i = 0; i < QN::PreferencesFileFormat::maxEntries; ++i)
        many << valueEntry ("key" + juce::String (i), juce::String (i));

    writeFile (userFile, entries (many));

    // width and theme are passed as keys to put first; neither is in the file yet, so saving them
    // needs two places.
    auto store = makeStore ({ { "width", "theme" }, {} });
    store->getUserSettings()->setValue ("width", 480);
    store->getUserSettings()->setValue ("theme", 3);
    // Two keys more than fit; the save keeps the count at maxEntries.
    EXPECT_TRUE (saveNow (*store));

    // The program's own keys took the places of the last foreign ones, and nothing was damaged.
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved.size(), QN::PreferencesFileFormat::maxEntries);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "3");
    EXPECT_EQ (saved["key0"], "0");
    // No damaged copy is left, because a file at the limit is not damaged.
    EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles());
    EXPECT_TRUE (parse (userFile.loadFileAsString()).intact);
}

TEST_F (Preferences, PackedFileThatUnpacksPastTheLimitIsDamaged)
{
    juce::MemoryOutputStream file;
    // The 'CPRP' magic, followed by a gzip stream holding the framework's binary layout.
    file.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    {
        // The compressor is destroyed at the end of this block, which flushes its stream into file
        // before the size is taken.
        juce::GZIPCompressorOutputStream packed (file, 9);
        packed.writeInt (3);
        packed.writeString ("theme");
        packed.writeString ("4");
        packed.writeString ("huge");

        // The count says 3, but only theme and 4 form a full pair; huge is followed by twice
        // maxFileBytes of 'x', so unpacking runs past the byte limit.
        packed.writeRepeatedByte ('x', 2 * QN::PreferencesFileFormat::maxFileBytes);
    }

    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile.replaceWithData (file.getData(), file.getDataSize()));

    auto store = makeStore();
    // The pair read before the limit is kept, and huge is dropped.
    EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 4);
    EXPECT_FALSE (store->getUserSettings()->containsKey ("huge"));

    store->getUserSettings()->setValue ("fps", 1);
    EXPECT_TRUE (saveNow (*store));
    // Two entries: theme from the file and fps from the store.
    EXPECT_EQ (readBack (userFile).size(), 2);
    // The damaged copy is the original packed file, byte for byte, so its size matches what was
    // written.
    EXPECT_EQ (userFile.getSiblingFile ("QELM.preferences.damaged").getSize(), (juce::int64) file.getDataSize());
}

//==============================================================================
TEST_F (Preferences, SymbolicLinksStayLinksAndTheirTargetsKeepTheirMode)
{
    struct Case
    {
        const char* what;
        juce::String linkText;  // relative to the user file's folder, or absolute
        bool targetExists;
        bool userFolderIsLink;  // as dotfile managers set it up: the whole folder lives elsewhere
    };

    const auto dotfiles = root.getChildFile ("dotfiles");
    const auto real = root.getChildFile ("real");
    const auto relay = root.getChildFile ("relay.preferences");
    const auto userFolder = root.getChildFile ("user");
    // Climbs two folders up from the user file's folder. In the linked cases that folder lies
    // inside real/config, so the link reaches real/dotfiles, which is where target is put.
    const juce::String relative ("../../dotfiles/quarnel/QELM.preferences");

    const Case cases[] = {
        { "absolute link", dotfiles.getFullPathName() + "/quarnel/QELM.preferences", true, false },
        { "relative link", relative, true, false },
        { "chain of two links", relay.getFullPathName(), true, false },
        { "dangling link", dotfiles.getFullPathName() + "/quarnel/QELM.preferences", false, false },
        { "relative link in a linked folder", relative, true, true },
        { "dangling relative link in a linked folder", relative, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each case starts from scratch, links and targets included.
        for (const auto& f : { dotfiles, real, relay, userFolder })
            f.deleteRecursively();

        // The system reads ".." from the real folder, which differs by the folder's link.
        const auto target = (c.userFolderIsLink ? real : root).getChildFile ("dotfiles/quarnel/QELM.preferences");

        if (c.userFolderIsLink)
        {
            // The user folder becomes a link to real/config, which holds the folder that the user
            // file lives in.
            ASSERT_TRUE (real.getChildFile ("config/Quarnel").createDirectory());
            ASSERT_TRUE (juce::File::createSymbolicLink (userFolder, real.getChildFile ("config").getFullPathName(), false));
        }

        if (c.targetExists)
        {
            writeFile (target, entries (valueEntry ("width", "480")));
            // Set to 0600 here so the save must keep it.
            setPermissionBits (target, 0600);
        }

        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (userFile, c.linkText, false));
        // relay is made in every case but used only in the chain case, whose link text names it.
        ASSERT_TRUE (juce::File::createSymbolicLink (relay, target.getFullPathName(), false));

        {
            auto store = makeStore();
            // 480 from the target when it exists, otherwise the default 400 behind a dangling
            // link.
            EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), c.targetExists ? 480 : 400);
            store->getUserSettings()->setValue ("theme", 5);
            EXPECT_TRUE (saveNow (*store));
        }

        EXPECT_TRUE (userFile.isSymbolicLink());
        // The link text is unchanged: the save wrote through the link and never replaced it.
        EXPECT_EQ (userFile.getNativeLinkedTarget(), c.linkText);
        EXPECT_TRUE (relay.isSymbolicLink());

        ASSERT_TRUE (target.existsAsFile());
        const auto saved = readBack (target);
        EXPECT_EQ (saved["theme"], "5");
        // One entry when the target was missing, because the save created it holding just theme.
        EXPECT_EQ (saved.size(), c.targetExists ? 2 : 1);

        if (c.targetExists)
        {
            EXPECT_EQ (permissionBitsOf (target), 0600);
        }

        // What the store saved is what it reads next time.
        EXPECT_EQ (makeStore()->getUserSettings()->getIntValue ("theme", 1), 5);

        // Nothing is made anywhere but at the target, and no temporary file is left behind.
        EXPECT_EQ (filesIn (target.getParentDirectory()), savedFiles());
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), std::vector<std::string> { "QELM.preferences" });

        if (c.userFolderIsLink)
        {
            // In the linked-folder cases root/dotfiles was never made, because .. was taken from
            // the real folder.
            EXPECT_FALSE (dotfiles.exists());
        }
    }
}

TEST_F (Preferences, ALongChainOfLinksReadsWhatItSaves)
{
    // Each link leads through a linked folder to the next: the system counts those folders' links
    // too and would give up halfway, while the links to the file itself stay well within its limit.
    constexpr int numLinks = 25;
    const auto real = [this] (int i) { return root.getChildFile ("real" + juce::String (i)); };
    const auto linked = [this] (int i) { return root.getChildFile ("linked" + juce::String (i)); };

    // Makes 26 real folders, each with a link linkedN to it; every realN but the last holds a file
    // link to the next folder's file through its linked name.
    for (int i = 0; i <= numLinks; ++i)
    {
        ASSERT_TRUE (real (i).createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (linked (i), real (i).getFullPathName(), false));

        if (i < numLinks)
        {
            // Resolving from start passes 25 file links and 26 folder links, 51 in all.
            ASSERT_TRUE (juce::File::createSymbolicLink (real (i).getChildFile ("QELM.preferences"),
                                                         linked (i + 1).getChildFile ("QELM.preferences").getFullPathName(), false));
        }
    }

    const auto target = real (numLinks).getChildFile ("QELM.preferences");
    const auto start = linked (0).getChildFile ("QELM.preferences");
    // The chain ends at a plain file in the last real folder.
    writeFile (target, entries (valueEntry ("width", "480")));

    {
        auto store = makeStoreOn (start);
        EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 480);
        store->getUserSettings()->setValue ("theme", 5);
        EXPECT_TRUE (saveNow (*store));
    }

    // The save went through to the end of the chain, and a new store reads it back from the start.
    EXPECT_EQ (readBack (target)["theme"], "5");
    EXPECT_EQ (makeStoreOn (start)->getUserSettings()->getIntValue ("theme", 1), 5);
}

TEST_F (Preferences, DanglingLinksWhoseNamesAreNotUtf8SaveWhereTheyPoint)
{
    // Latin-1 names, and a byte that is no text in any encoding.
    const char* const linkTexts[] = { "gone\xe9x/prefs.xml", "sub/\xff/prefs.xml", "gone/p\xe9x" };
    const auto folder = pathOf (userFile.getParentDirectory());

    for (const auto* linkText : linkTexts)
    {
        SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (linkText)).quoted());
        std::filesystem::remove_all (folder);
        ASSERT_TRUE (std::filesystem::create_directories (folder));
        // The link text goes to symlink as raw bytes, not converted from UTF-8.
        ASSERT_EQ (::symlink (linkText, pathOf (userFile).c_str()), 0);

        {
            auto store = makeStore();
            store->getUserSettings()->setValue ("theme", 5);
            // None of the folders in these link texts exists yet, so the save makes them as well.
            EXPECT_TRUE (saveNow (*store));
        }

        // Built byte for byte from the link text: the path the link points to, relative to the
        // user file's folder.
        const auto target = folder + "/" + linkText;
        const auto saved = parse (bytesAt (target));
        EXPECT_EQ (saved.entries["theme"], "5");
        // The target's folder holds only the saved file.
        EXPECT_EQ (std::distance (std::filesystem::directory_iterator (target.substr (0, target.rfind ('/'))), {}), 1);

        // What the store saved is what it reads next time.
        EXPECT_EQ (makeStore()->getUserSettings()->getIntValue ("theme", 1), 5);
    }
}

TEST_F (Preferences, ALinkInAFolderOthersMayWriteIsFollowedOnlyIfTheUsersOrTheFoldersOwners)
{
    // Where another account can plant the user's file as a link, the link must not lead the
    // store to a private file of the user's.
    struct Case
    {
        const char* what;
        int folderBits;
        uid_t linkOwner;
        bool followed;
    };

    const auto user = savingUser();

    const Case cases[] = {
        { "the user's own link, in a sticky folder all may write", 01777, user, true },
        { "the folder owner's link, in a sticky folder all may write", 01777, thirdAccount, true },
        { "another account's link, in a sticky folder all may write", 01777, otherAccount, false },
        { "another account's link, in a folder all may write", 0777, otherAccount, false },
        { "another account's link, in a folder its group may write", 02775, otherAccount, false },
        { "the user's own link, in a folder its group may write", 02775, user, true },
        { "another account's link, in a folder only its owner may write", 0755, otherAccount, true },
    };

    const auto shared = root.getChildFile ("shared");
    const auto privateFile = root.getChildFile ("private/QELM.preferences");
    const auto link = shared.getChildFile ("QELM.preferences");
    const auto original = entries (valueEntry ("width", "480"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Without root, every case whose link belongs to someone other than the user is skipped.
        if (! isRoot() && c.linkOwner != user)
            continue; // only the superuser can make another account's link

        for (const auto& f : { shared, privateFile.getParentDirectory() })
            f.deleteRecursively();

        // The private file is written and made 0600 before the link, so a link that is not
        // followed leaves it exactly as written here.
        writeFile (privateFile, original);
        setPermissionBits (privateFile, 0600);
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (link, privateFile.getFullPathName(), false));
        // The folder's mode is set last, once the link is inside it.
        setPermissionBits (shared, c.folderBits);

        // Without root everything is owned by the running account, which is then the user.
        if (isRoot())
        {
            giveTo (pathOf (privateFile.getParentDirectory()), user);
            giveTo (pathOf (privateFile), user);
            giveTo (pathOf (shared), thirdAccount);
            giveTo (pathOf (link), c.linkOwner);
        }

        // saveAsTheUser reports whether the save happened, and it must fail exactly when the link
        // is not followed.
        EXPECT_EQ (saveAsTheUser (pathOf (link), "theme", "5"), c.followed);

        if (c.followed)
        {
            const auto saved = readBack (privateFile);
            EXPECT_EQ (saved["width"], "480");
            EXPECT_EQ (saved["theme"], "5");
        }
        else
        {
            // When the link is not followed, the private file keeps its exact text.
            EXPECT_EQ (privateFile.loadFileAsString(), original);
        }

        // Followed or not, shared still holds only the link: no file replaced it and nothing was
        // left beside it.
        EXPECT_EQ (filesIn (shared), std::vector<std::string> { "QELM.preferences" });
    }
}

TEST_F (Preferences, TheNewFileKeepsTheOwnerAndGroupThatTheUserMaySet)
{
    struct Case
    {
        const char* what;
        uid_t owner;
        gid_t group;
        int bits;
    };

    // A group of the user's other than the first, where the user has one.
    std::vector<gid_t> groups ((size_t) juce::jmax (0, ::getgroups (0, nullptr)));
    groups.resize ((size_t) juce::jmax (0, ::getgroups ((int) groups.size(), groups.data())));
    // The first group in the list that differs from the effective group.
    const auto other = std::find_if (groups.begin(), groups.end(), [] (gid_t g) { return g != ::getegid(); });
    // The superuser may give a file any group; any other account can use only a group it belongs
    // to, and may have none besides the effective one.
    const std::optional<gid_t> sharedGroup = isRoot() ? std::optional<gid_t> (3000)
                                                      : (other != groups.end() ? std::optional<gid_t> (*other) : std::nullopt);

    const Case cases[] = {
        { "the user's file, shared with a group", ::geteuid(), sharedGroup.value_or (0), 0660 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if ((! isRoot() && c.owner != ::geteuid()) || ! sharedGroup.has_value())
            continue; // nothing the system lets this account set up

        userFile.getParentDirectory().deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        // lchown sets the owner and group of the file itself, which is a plain file here.
        ASSERT_EQ (::lchown (pathOf (userFile).c_str(), c.owner, c.group), 0);
        setPermissionBits (userFile, c.bits);

        // The store is made, changed and destroyed in this one statement, and the checks below
        // expect its save to be on disk by then.
        makeStore()->getUserSettings()->setValue ("theme", 5);

        const auto saved = statusOf (pathOf (userFile));
        EXPECT_EQ (saved.st_uid, c.owner);
        EXPECT_EQ (saved.st_gid, c.group);
        // Only the permission bits are compared: 0660 is kept, so the group can still write.
        EXPECT_EQ ((int) (saved.st_mode & 0777), c.bits);
        EXPECT_EQ (readBack (userFile)["theme"], "5");
    }
}

TEST_F (Preferences, TextMarkedAsUtf16IsReadWholeWithCharactersBeyondTheBasicPlane)
{
    // An accented letter, and a note that UTF-16 writes as a pair of surrogates.
    const auto note = juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb5");
    const auto text = entries (valueEntry ("width", "480") + valueEntry ("note", note));

    // Encodes the text as UTF-16 in either byte order, starting with the mark 0xfeff so that the
    // reader can tell which order it is.
    const auto utf16 = [&text] (bool bigEndian)
    {
        std::string bytes;
        const auto addUnit = [&] (juce::uint32 unit)
        {
            // The high and low bytes of one 16-bit unit; big-endian puts the high byte first.
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        };

        addUnit (0xfeff);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();

            // Characters below 0x10000 take one unit, and the rest take a pair. For U+10400, c -
            // 0x10000 = 0x400 gives 0xd800 + 1 = 0xd801, then 0xdc00 + 0 = 0xdc00.
            if (c < 0x10000)
            {
                addUnit (c);
            }
            else
            {
                addUnit (0xd800 + ((c - 0x10000) >> 10));
                addUnit (0xdc00 + ((c - 0x10000) & 0x3ff));
            }
        }

        return bytes;
    };

    struct Case
    {
        const char* what;
        std::string bytes;
    };

    // The third case is UTF-8 behind its byte-order mark, which must be skipped rather than read
    // into the first key.
    const Case cases[] = {
        { "UTF-16, little-endian", utf16 (false) },
        { "UTF-16, big-endian", utf16 (true) },
        { "UTF-8 with a byte-order mark", "\xef\xbb\xbf" + text.toStdString() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = parse (c.bytes);
        EXPECT_TRUE (read.intact);
        EXPECT_EQ (read.entries["width"], "480");
        EXPECT_EQ (read.entries["note"], note);
    }
}

TEST_F (Preferences, OnlyARegularFileIsReadOrReplaced)
{
    struct Case
    {
        const char* what;
        int kind;
        bool userFileIsLink;
        bool madeAfterOpening; // the store opened a good file, and then the node took its place
    };

    const Case cases[] = {
        { "FIFO at the path", S_IFIFO, false, false },
        { "link to a FIFO", S_IFIFO, true, false },
        { "FIFO by the time of a save", S_IFIFO, false, true },
        { "link to a device", S_IFCHR, true, false },
        { "link to a folder", S_IFDIR, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A private node with the numbers of the system's null device; only the superuser makes one.
        if (c.kind == S_IFCHR && ::geteuid() != 0)
            continue;

        const auto nodes = root.getChildFile ("nodes");
        userFile.getParentDirectory().deleteRecursively();
        nodes.deleteRecursively();
        ASSERT_TRUE (nodes.createDirectory());
        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());

        // With a link, the node lies in nodes and userFile points at it; without one, the node is
        // userFile itself.
        const auto node = c.userFileIsLink ? nodes.getChildFile ("node") : userFile;
        const auto makeNode = [&]
        {
            const auto* path = node.getFullPathName().toRawUTF8();

            // mkdir and mkfifo make their nodes directly; any other kind is made as the character
            // device.
            switch (c.kind)
            {
                case S_IFDIR:   return ::mkdir (path, 0700) == 0;
                case S_IFIFO:   return ::mkfifo (path, 0600) == 0;
                default:        return ::mknod (path, S_IFCHR | 0600, makedev (1, 3)) == 0;
            }
        };

        if (c.madeAfterOpening)
        {
            // The store must first find a good file, which the node replaces only after the store
            // has loaded it.
            writeFile (userFile, entries (valueEntry ("width", "480")));
        }
        else
        {
            ASSERT_TRUE (makeNode());
        }

        if (c.userFileIsLink)
        {
            ASSERT_TRUE (juce::File::createSymbolicLink (userFile, node.getFullPathName(), false));
        }

        // Made before the store, so an open of the FIFO that blocks is released after about two
        // seconds and the test fails instead of hanging.
        const FifoRelease release (node);
        auto store = makeStore();
        auto* settings = store->getUserSettings();
        // 480 only when a good file was there at loading; a node is never read, which leaves the
        // default.
        EXPECT_EQ (settings->getIntValue ("width", 400), c.madeAfterOpening ? 480 : 400);

        if (c.madeAfterOpening)
        {
            ASSERT_TRUE (userFile.deleteFile());
            ASSERT_TRUE (makeNode());
        }

        // The store goes on with what it has, and every save fails quietly and stays pending.
        settings->setValue ("theme", 5);
        EXPECT_FALSE (saveNow (*store));
        EXPECT_TRUE (store->needsToBeSaved());
        EXPECT_EQ (settings->getIntValue ("theme", 1), 5);
        // The store is destroyed before the checks, so any write it made on destruction would show
        // in them.
        store.reset();

        // The node is still the same kind of node: no regular file took its place.
        EXPECT_EQ (kindOf (node), c.kind);
        EXPECT_EQ (userFile.isSymbolicLink(), c.userFileIsLink);
        // A node is not treated as a damaged file, so nothing is kept aside.
        EXPECT_FALSE (userFile.getSiblingFile ("QELM.preferences.damaged").exists());
        // One entry in the node's folder: the node itself, with nothing left beside it.
        EXPECT_EQ (std::distance (std::filesystem::directory_iterator (pathOf (node.getParentDirectory())), {}), 1);
    }
}

TEST_F (Preferences, WhatKilledSavesLeftIsRemovedByTheNextSave)
{
    const auto folder = userFile.getParentDirectory();
    const auto elsewhere = root.getChildFile ("elsewhere");
    // The cut-off opening of an XML file, as a killed save would leave it.
    const auto halfWritten = juce::String ("<?xml version=\"1.0\"?>\n<PROPER");

    for (const auto* name : { "QELM.preferences.saving", "QELM.preferences.saving-Xy12Ab" })
    {
        SCOPED_TRACE (name);
        folder.deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        setPermissionBits (userFile, 0640);
        // Left at the leftover's name, beside a good user file that is made 0640 so the check
        // below can see whether the mode survives.
        writeFile (folder.getChildFile (name), halfWritten);

        // A link at such a name was never a save's: it stays, and nothing is written through it.
        const auto link = folder.getChildFile (juce::String (name) + "-link");
        // Points at elsewhere, which must still not exist afterwards.
        ASSERT_TRUE (juce::File::createSymbolicLink (link, elsewhere.getFullPathName(), false));

        auto store = makeStore();
        store->getUserSettings()->setValue ("theme", 5);
        EXPECT_TRUE (saveNow (*store));

        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["width"], "480");
        EXPECT_EQ (saved["theme"], "5");
        EXPECT_EQ (permissionBitsOf (userFile), 0640);
        // The folder holds what a save leaves plus the link, so the half-written leftover is gone.
        EXPECT_EQ (filesIn (folder), savedFiles ({ link.getFileName().toStdString() }));
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_FALSE (elsewhere.exists());
    }
}

TEST_F (Preferences, LinkLoopReadsDefaultsAndFailsToSaveWithoutHanging)
{
    const auto other = userFile.getSiblingFile ("other.preferences");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File::createSymbolicLink (userFile, other.getFileName(), false));
    // The two links point at each other by name, which forms a loop of two.
    ASSERT_TRUE (juce::File::createSymbolicLink (other, userFile.getFileName(), false));

    auto store = makeStore();
    // The loop reads as no file, so the default 1 comes back.
    EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 1);
    store->getUserSettings()->setValue ("theme", 5);
    // Saving through the loop fails, yet the value stays in memory.
    EXPECT_FALSE (saveNow (*store));
    EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 5);

    EXPECT_TRUE (userFile.isSymbolicLink());
    EXPECT_TRUE (other.isSymbolicLink());
    // Still the two links and no other file.
    EXPECT_EQ (userFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (Preferences, ADamagedFileIsKeptAsideBesideItselfAndPrivate)
{
    struct Case
    {
        const char* what;
        int bits;
        bool throughLink;
    };

    const Case cases[] = {
        { "a private file", 0600, false },
        { "a file that all may read, through a link in another folder", 0644, true },
    };

    // A good text cut 14 characters short; the width entry is still read from it, as the check on
    // width further down shows.
    const auto damaged = entries (valueEntry ("width", "480")).dropLastCharacters (14);
    const auto target = root.getChildFile ("dotfiles/QELM.preferences");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const auto& f : { userFile.getParentDirectory(), target.getParentDirectory() })
            f.deleteRecursively();

        // The file the store actually reads: the target when it is reached through a link.
        const auto read = c.throughLink ? target : userFile;
        writeFile (read, damaged);
        setPermissionBits (read, c.bits);

        if (c.throughLink)
        {
            ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (juce::File::createSymbolicLink (userFile, target.getFullPathName(), false));
        }

        // The temporary store saves theme, and that save replaces the damaged file and keeps the
        // old one beside it.
        makeStore()->getUserSettings()->setValue ("theme", 5);

        // The copy lies beside the file that was read, not beside the link.
        const auto backup = read.getSiblingFile ("QELM.preferences.damaged");
        EXPECT_EQ (backup.loadFileAsString(), damaged);
        // The copy is 0600 even when the original was 0644.
        EXPECT_EQ (permissionBitsOf (backup), 0600);
        // The rewritten file keeps its own bits.
        EXPECT_EQ (permissionBitsOf (read), c.bits);
        EXPECT_EQ (readBack (read)["width"], "480");
        EXPECT_EQ (filesIn (read.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
    }
}

TEST_F (Preferences, ADamagedFileIsKeptAsideOnlyByTheSaveThatReplacesIt)
{
    const auto damaged = entries (valueEntry ("width", "480")).dropLastCharacters (14);
    writeFile (userFile, damaged);

    auto store = makeStore();
    auto* settings = store->getUserSettings();

    {
        // Room for the copy, but not for the new file.
        const FileSizeLimit full ((rlim_t) damaged.getNumBytesAsUTF8() + 1);

        // The limit is the damaged file's size plus one byte, so a copy would fit but each new,
        // larger file fails. None of these three failing saves may leave a damaged copy behind.
        for (int fps = 1; fps <= 3; ++fps)
        {
            settings->setValue ("fps", fps);
            EXPECT_FALSE (saveNow (*store));
        }

        // Looked at while the disk is still full: once it isn't, the next try saves.
        EXPECT_EQ (userFile.loadFileAsString(), damaged);
        // The user file is unchanged and nothing was left beside it.
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles());
    }

    // The limit ended with the block above, so this save goes through with fps at 3, the last
    // value set.
    EXPECT_TRUE (saveNow (*store));
    EXPECT_EQ (readBack (userFile)["fps"], "3");
    EXPECT_EQ (readBack (userFile)["width"], "480");
    // The copy is made only now, by the save that replaced the file.
    EXPECT_EQ (userFile.getSiblingFile ("QELM.preferences.damaged").loadFileAsString(), damaged);
    EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
}

TEST_F (Preferences, AHugeFileIsKeptAsideOnlyAsFarAsItWasRead)
{
    // A good start and then a hole of zero bytes, as a file that grew by accident may look;
    // such a file takes no room on the disk, but a copy of all of it would.
    const auto start = entries (valueEntry ("width", "480"));
    writeFile (userFile, start);
    // Extends the file to 64 << 20 = 67,108,864 bytes; everything past the good text is a hole of
    // zero bytes.
    ASSERT_EQ (::truncate (userFile.getFullPathName().toRawUTF8(), 64 << 20), 0);

    auto store = makeStore();
    // The good start still reads.
    EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 480);
    store->getUserSettings()->setValue ("theme", 5);
    EXPECT_TRUE (saveNow (*store));

    const auto copy = bytesOf (userFile.getSiblingFile ("QELM.preferences.damaged"));
    // The copy is cut to maxKeptBytes and begins with the file's good text.
    EXPECT_EQ (copy.size(), QN::PreferencesFileFormat::maxKeptBytes);
    EXPECT_EQ (copy.substr (0, start.getNumBytesAsUTF8()), start.toStdString());

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "5");
}
