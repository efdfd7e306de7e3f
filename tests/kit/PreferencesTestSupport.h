#pragma once

#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

#include "common/ChildMode.h"
#include "common/ScopedHome.h"

#include <string>
#include <sys/stat.h>
#include <vector>

/** The permission bits of what is at a path (a link itself, not its target), or -1. */
inline int permissionBitsOf (const juce::File& f)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

/** A scratch home folder with a user file and an all-users file inside it. */
class Preferences : public testing::Test
{
protected:
    std::unique_ptr<QN::PreferencesManager> makeStore() const
    {
        return std::make_unique<QN::PreferencesManager> ("QELM", userFile, allUsersFile);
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

    static std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;

        if (! f.loadFileAsData (data))
            return {};

        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    static juce::String entries (const juce::String& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + body + "</PROPERTIES>\n";
    }

    /** The key/value pairs of a properties file, read as the framework reads them. */
    static juce::StringPairArray readBack (const juce::File& f)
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

    /** The names of the files in a folder, sorted. */
    static std::vector<std::string> filesIn (const juce::File& folder)
    {
        std::vector<std::string> names;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.push_back (f.getFileName().toStdString());

        std::sort (names.begin(), names.end());
        return names;
    }

    /** What the user file's folder holds after saves: the file and the lock beside it. */
    std::vector<std::string> savedFiles (std::vector<std::string> others = {}) const
    {
        others.push_back ("QELM.preferences");
        others.push_back ("QELM.preferences.lock");
        std::sort (others.begin(), others.end());
        return others;
    }

    ScopedHome home;
    const juce::File root = home.getFolder();
    const juce::File userFile = root.getChildFile ("user/Quarnel/QELM.preferences");
    const juce::File allUsersFile = root.getChildFile ("all/Quarnel/QELM.preferences");
};
