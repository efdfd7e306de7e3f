/*
 * Runs the preference store as the superuser against files in folders of other accounts, using the
 * fixture's helpers to hand files to other accounts and to save as the user. The first test
 * expects the superuser's store to keep its changes in memory whenever the user's file lies in the
 * user's folders, and to write nothing there or behind the user's links. The second expects nodes
 * that another account planted beside the user's file neither to block the user's saves nor to be
 * touched by them. Both skip without root.
 */
#include "PreferencesTestSupport.h"

using namespace preferences_test;

//==============================================================================
TEST_F (Preferences, TheSuperuserKeepsItsChoicesInMemoryInAnotherAccountsFolders)
{
    if (! isRoot())
        GTEST_SKIP() << "only the superuser can act for another account";

    // The user's home, as a host started with sudo -E sees it, and a folder of the superuser's.
    const auto usersHome = root.getChildFile ("home");
    const auto userFileInHome = usersHome.getChildFile (".config/Quarnel/QELM.preferences");
    const auto rootsFolder = root.getChildFile ("roots");
    const auto rootsFile = rootsFolder.getChildFile ("QELM.preferences");
    const auto rootsText = entries (valueEntry ("width", "480"));

    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        bool savedByTheSuperuser;
    };

    // Makes the user's file a link into rootsFolder, with or without a file there, and hands the
    // link and every folder on its way to the user, as the user could have set it up.
    const auto linkToRootsFolder = [&] (bool fileThere)
    {
        if (fileThere)
            writeFile (rootsFile, rootsText);

        ASSERT_TRUE (userFileInHome.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (userFileInHome, rootsFile.getFullPathName(), false));

        for (const auto& f : { usersHome, usersHome.getChildFile (".config"), userFileInHome.getParentDirectory(), userFileInHome })
            giveTo (pathOf (f), userWhenRoot);
    };

    // Only the last case leaves usersHome owned by the superuser, so it alone expects a save.
    const Case cases[] = {
        { "a fresh usersHome", [&] { giveTo (pathOf (usersHome), userWhenRoot); }, false },
        { "the user's file", [&]
          {
              writeFile (userFileInHome, rootsText);

              for (const auto& f : { usersHome, usersHome.getChildFile (".config"), userFileInHome.getParentDirectory(), userFileInHome })
                  giveTo (pathOf (f), userWhenRoot);
          }, false },
        { "the user's link to a file of the superuser's", [&] { linkToRootsFolder (true); }, false },
        { "the user's dangling link into a folder of the superuser's", [&] { linkToRootsFolder (false); }, false },
        { "the superuser's own usersHome", [] {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each case starts from empty folders, so one case's files cannot decide the next.
        for (const auto& f : { usersHome, rootsFolder })
            f.deleteRecursively();

        ASSERT_TRUE (usersHome.createDirectory());
        ASSERT_TRUE (rootsFolder.createDirectory());
        c.setUp();

        // Captured after setUp, so the comparisons below show the store's own writes only; a
        // missing file reads as no bytes, which the check on rootsBefore relies on.
        const auto before = bytesOf (userFileInHome);
        const auto rootsBefore = bytesOf (rootsFile);

        {
            // The store lives only in this block, so anything it writes on destruction is on disk
            // before the files are checked.
            auto store = makeStoreOn (userFileInHome);
            store->getUserSettings()->setValue ("theme", 5);
            EXPECT_EQ (saveNow (*store), c.savedByTheSuperuser);
            // A refused save stays pending rather than being dropped, and the value stays readable
            // in memory.
            EXPECT_EQ (store->needsToBeSaved(), ! c.savedByTheSuperuser);
            EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 5);
        }

        if (c.savedByTheSuperuser)
        {
            EXPECT_EQ (readBack (userFileInHome)["theme"], "5");
            continue;
        }

        // Nothing of the superuser's is left in the user's usersHome or behind the user's links.
        EXPECT_EQ (bytesOf (userFileInHome), before);
        EXPECT_EQ (bytesOf (rootsFile), rootsBefore);
        // rootsFolder holds the superuser's file if it was there and nothing else, so no temporary
        // or new file was made through the link.
        EXPECT_EQ (filesIn (rootsFolder).size(), rootsBefore.empty() ? 0u : 1u);

        // The user saves as ever, where the user may write.
        if (! userFileInHome.isSymbolicLink())
        {
            EXPECT_TRUE (saveAsTheUser (pathOf (userFileInHome), "fps", "3"));
            EXPECT_EQ (statusOf (pathOf (userFileInHome)).st_uid, userWhenRoot);
        }
    }
}

TEST_F (Preferences, NoFileAnotherAccountPutsBesideTheFileStopsTheUsersSaves)
{
    // A sticky folder that every account may write, where the system lets no one remove or
    // replace another account's files.
    const auto folder = userFile.getParentDirectory();
    // The path a planted link points at; no save may create it.
    const auto elsewhere = root.getChildFile ("made-through-a-planted-link");

    struct Case
    {
        const char* name;
        std::function<void (const std::string&)> plant;
    };

    // A regular file made private and handed to otherAccount.
    const auto fileOfAnother = [] (const std::string& path)
    {
        writeBytesAt (path, "planted", 0600);
        giveTo (path, otherAccount);
    };

    // Nodes of three kinds, a file, a FIFO and a link, planted at the lock name and at save names,
    // both plain and with a suffix.
    const Case cases[] = {
        { "QELM.preferences.lock", fileOfAnother },
        { "QELM.preferences.saving", [] (const std::string& path) { ASSERT_EQ (::mkfifo (path.c_str(), 0666), 0); giveTo (path, otherAccount); } },
        { "QELM.preferences.saving-AAAAAA", fileOfAnother },
        { "QELM.preferences.saving-BBBBBB", [&] (const std::string& path)
          {
              ASSERT_EQ (::symlink (pathOf (elsewhere).c_str(), path.c_str()), 0);
              giveTo (path, otherAccount);
          } },
    };

    if (! isRoot())
        GTEST_SKIP() << "only the superuser can make another account's files";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rebuilt for each case: the user's file is owned by the saving user, in a folder owned by
        // thirdAccount whose mode 01777 lets every account write but lets each remove only its own
        // entries.
        folder.deleteRecursively();
        writeFile (userFile, entries (valueEntry ("width", "480")));
        giveTo (pathOf (userFile), savingUser());
        ASSERT_EQ (::chmod (pathOf (folder).c_str(), 01777), 0);
        giveTo (pathOf (folder), thirdAccount);

        const auto planted = pathOf (folder.getChildFile (c.name));
        c.plant (planted);
        // The inode and modification time taken now show afterwards whether the node was replaced
        // or written.
        const auto plantedStatus = statusOf (planted);

        EXPECT_TRUE (saveAsTheUser (pathOf (userFile), "theme", "5"));
        // A second save in a row must also get past the planted node.
        EXPECT_TRUE (saveAsTheUser (pathOf (userFile), "fps", "3"));

        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["width"], "480");
        EXPECT_EQ (saved["theme"], "5");
        EXPECT_EQ (saved["fps"], "3");
        EXPECT_EQ (statusOf (pathOf (userFile)).st_uid, savingUser());

        // What the other account put there stays as it was, and nothing else is left.
        EXPECT_EQ (statusOf (planted).st_ino, plantedStatus.st_ino);
        EXPECT_EQ (statusOf (planted).st_mtime, plantedStatus.st_mtime);
        // Exactly two entries remain: the user's file and the planted node.
        EXPECT_EQ (std::distance (std::filesystem::directory_iterator (pathOf (folder)), {}), 2);
        EXPECT_NE (::access (pathOf (elsewhere).c_str(), F_OK), 0);
    }
}
