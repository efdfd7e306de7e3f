/*
 * Tests QN::XmlGuard, which decides whether XML text may be handed to juce::XmlDocument. accepts
 * gives the verdict, and parse returns an element only for accepted, non-empty text, otherwise
 * null. accepts takes a juce::String or a pointer with a byte count, plus an optional byte limit,
 * and the text ends at the count or at the first zero byte. The cases cover what the plug-in
 * writes, constructs the reader mishandles, nesting depth, byte limits, UTF-8 form, and linear
 * time without allocation on large inputs.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QN_Components/QN_Components.h>

#include "common/AllocationCounter.h"

namespace
{
struct GuardCase
{
    const char* name;
    juce::String text;
    bool accepted;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
std::ostream& operator<< (std::ostream& out, const GuardCase& c) { return out << c.name; }

// Gives depth levels of nesting: nested(maxDepth) must be accepted and nested(maxDepth + 1)
// refused.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

const GuardCase guardCases[] = {
    // What the plug-in and the preferences store write, and the ordinary forms around it.
    { "state as saved", declaration + "<Params><PARAM id=\"width\" value=\"0.5\"/></Params>", true },
    { "preferences as saved", declaration + "\n<PROPERTIES>\n  <VALUE name=\"theme\" val=\"3\"/>\n</PROPERTIES>\n", true },
    { "no declaration", "<Params/>", true },
    { "blanks before the declaration", " \r\n\t" + declaration + "<Params/>", true },
    { "predefined entities", "<a b=\"&amp;&lt;&gt;&quot;&apos;\">&amp;x&LT;</a>", true },
    { "numeric references", "<a b=\"&#10;&#x41;\">&#1114111;&#X10fFfF;</a>", true },
    { "comment and cdata", "<a><!-- <b> &nope; --><![CDATA[<c> &nope;]]>t</a>", true },
    { "quoted markup", "<a b='<c>' d=\"/>\">x</a>", true },
    { "gap before the name", "< a ></a>", true },
    { "exactly the depth limit", nested (QN::XmlGuard::maxDepth), true },
    { "self-closing children do not count", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", true },
    { "empty", "", true },

    // What juce::XmlDocument hangs, crashes or overflows on.
    { "instruction then text in an element", "<Params><?x?>y</Params>", false },
    { "instruction anywhere after the start", "<Params/><?x?>", false },
    { "second declaration", declaration + declaration + "<Params/>", false },
    { "declaration after a comment", "<!-- c -->" + declaration + "<Params/>", false },
    { "stylesheet instruction", "<?xml-stylesheet href=\"a\"?><Params/>", false },
    { "recursive entity", "<!DOCTYPE Params [<!ENTITY e \"&ee;\">]><Params>&e;</Params>", false },
    { "doctype without subset", "<!DOCTYPE Params SYSTEM \"/etc/passwd\"><Params/>", false },
    { "entity hiding nesting", "<!DOCTYPE P [" + juce::String::repeatedString ("</a>", 1000)
                                   + " <!ENTITY e \"" + juce::String::repeatedString ("<a>", 1000) + "\">]><P>&e;</P>", false },
    { "element declaration", "<a><!ELEMENT a ANY></a>", false },
    { "undeclared entity", "<Params>&e;</Params>", false },
    { "entity in an attribute", "<Params a=\"&e;\"/>", false },
    { "reference without semicolon", "<Params>&amp</Params>", false },
    { "numeric reference of zero", "<a>&#0;</a>", false },
    { "numeric reference beyond unicode", "<a>&#x110000;</a>", false },
    { "surrogate reference", "<a>&#xD800;</a>", false },
    { "overlong numeric reference", "<a>&#00000000065;</a>", false },
    // juce::XmlDocument::readEntity reads 8 hex digits and then goes on with the rest of the reference.
    { "eight hex digits", "<a>&#x00000041;</a>", true },
    { "nine hex digits naming a surrogate", "<a>&#x0000D8000;</a>", false },
    { "nine hex digits naming zero", "<a>&#x00000000F;</a>", false },
    { "ten hex digits", "<a b=\"&#x0000000041;\"/>", false },
    { "empty numeric reference", "<a>&#;&#x;</a>", false },
    { "one level too deep", nested (QN::XmlGuard::maxDepth + 1), false },
    { "very deep", "<Params>" + juce::String::repeatedString ("<a>", 200000), false },
    // A quote juce::XmlDocument does not read as a value must not hide markup from the count.
    { "stray quote in a tag", "<P><a \">" + juce::String::repeatedString ("<b>", 100) + "\"></P>", false },
    { "attribute without a value", "<a b>" + nested (100) + "</a>", false },
    { "markup inside a tag", "<a <!-- c --> b=\"1\"/>", false },
    { "unterminated tag", "<Params", false },
    { "unterminated value", "<Params a=\"1/>", false },
    { "unterminated comment", "<a><!-- x</a>", false },
    { "unterminated cdata", "<a><![CDATA[x</a>", false },
    { "non-ascii attribute name", juce::String::fromUTF8 ("<a \xc3\xa9=\"1\"/>"), false },
};

class XmlGuardCases : public testing::TestWithParam<GuardCase> {};

TEST_P (XmlGuardCases, AcceptsOrRefusesTheText)
{
    EXPECT_EQ (QN::XmlGuard::accepts (GetParam().text), GetParam().accepted);
    // Empty text is accepted but has no element to return, so parse must give null for it as well.
    EXPECT_EQ (QN::XmlGuard::parse (GetParam().text) != nullptr, GetParam().accepted && GetParam().text.isNotEmpty());
}

INSTANTIATE_TEST_SUITE_P (Texts, XmlGuardCases, testing::ValuesIn (guardCases),
                          [] (const testing::TestParamInfo<GuardCase>& testInfo)
                          {
                              // gtest parameter names must be identifiers, so only lower-case
                              // letters and spaces are kept and spaces become underscores:
                              // "self-closing children do not count" becomes
                              // "selfclosing_children_do_not_count".
                              return juce::String (testInfo.param.name).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz ")
                                  .replaceCharacter (' ', '_').toStdString();
                          });

//==============================================================================
TEST (XmlGuard, TextEndsAtTheByteCountOrTheFirstZeroByte)
{
    const char text[] = "<a/><?x?>";
    // A count of 4 covers just "<a/>". The full length also takes in the instruction that follows,
    // which is refused.
    EXPECT_TRUE (QN::XmlGuard::accepts (text, 4));
    EXPECT_FALSE (QN::XmlGuard::accepts (text, sizeof (text) - 1));

    const char withZero[] = "<a/>\0<?x?>";
    const char withByteOrderMark[] = "\xef\xbb\xbf<?xml version=\"1.0\"?><a/>";
    EXPECT_TRUE (QN::XmlGuard::accepts (withByteOrderMark, sizeof (withByteOrderMark) - 1));
    // The zero byte ends the text, so the instruction after it is never examined.
    EXPECT_TRUE (QN::XmlGuard::accepts (withZero, sizeof (withZero) - 1));

    // A text cut off inside a reference is refused rather than read past its end.
    const char cut[] = "<a>&amp;</a>";
    // Six bytes end the text at "<a>&am", partway through the reference.
    EXPECT_FALSE (QN::XmlGuard::accepts (cut, 6));
    // A null pointer with a count of zero is empty text, which is accepted.
    EXPECT_TRUE (QN::XmlGuard::accepts (nullptr, 0));
}

TEST (XmlGuard, TextsLongerThanTheByteLimitAreRefused)
{
    const auto fill = [] (size_t numBytes)
    {
        // "<a>" and "</a>" take 7 bytes, so the filler makes the whole string exactly numBytes
        // long.
        return "<a>" + juce::String::repeatedString ("x", (int) numBytes - 7) + "</a>";
    };

    const auto atLimit = fill (QN::XmlGuard::defaultMaxBytes);
    const auto beyond = fill (QN::XmlGuard::defaultMaxBytes + 1);
    ASSERT_EQ (atLimit.getNumBytesAsUTF8(), QN::XmlGuard::defaultMaxBytes);

    EXPECT_TRUE (QN::XmlGuard::accepts (atLimit));
    EXPECT_FALSE (QN::XmlGuard::accepts (beyond));
    EXPECT_EQ (QN::XmlGuard::parse (beyond), nullptr);

    // Callers may set their own limit; bytes after the first zero byte are not part of the text.
    EXPECT_FALSE (QN::XmlGuard::accepts ("<a>xy</a>", 9, 8));
    EXPECT_TRUE (QN::XmlGuard::accepts ("<a>xy</a>", 9, 9));
    // The count is 16, but the text stops at the zero byte after 4 bytes, so a limit of 4 is met.
    EXPECT_TRUE (QN::XmlGuard::accepts ("<a/>\0<b>junk</b>", 16, 4));
    // Raising the limit to the text's own length accepts what the default limit refused.
    EXPECT_TRUE (QN::XmlGuard::accepts (beyond, beyond.getNumBytesAsUTF8()));
}

/** One attribute value, numBytes long in all, that costs the framework's reader the most: three
    eighths plain text, then "x&lt;" repeated.
*/
juce::String costliestValue (size_t numBytes)
{
    // The 9 bytes of markup are subtracted. For numBytes 1009, body is 1000, numPairs is (1000 -
    // 375) / 5 = 125, and the plain run is 1000 - 625 = 375.
    const auto body = (int) numBytes - 9;
    const auto numPairs = (body - body * 3 / 8) / 5;
    return "<a b=\"" + juce::String::repeatedString ("x", body - 5 * numPairs)
         + juce::String::repeatedString ("x&lt;", numPairs) + "\"/>";
}

TEST (XmlGuard, ValuesThatTheReaderWouldCopyOverAndOverAreRefused)
{
    const auto quarterMebibyte = (size_t) 256 * 1024;

    struct Case
    {
        const char* label;
        juce::String text;
        size_t maxBytes;
        bool accepted;
    };

    // Each text fits within its own limit (checked below), so any refusal here comes from the cost
    // of a value, not from its size.
    const Case cases[] = {
        { "the costliest value within the default limit", costliestValue (QN::XmlGuard::defaultMaxBytes), QN::XmlGuard::defaultMaxBytes, true },
        { "the same at twice the size", costliestValue (2 * QN::XmlGuard::defaultMaxBytes), 2 * QN::XmlGuard::defaultMaxBytes, false },
        { "a value of 32,000 references", "<a b=\"" + juce::String::repeatedString ("&#65536;", 32000) + "\"/>", quarterMebibyte, false },
        // The reader gathers text between tags in a stream that grows by doubling.
        { "the same references as text", "<a>" + juce::String::repeatedString ("&#65536;", 32000) + "</a>", quarterMebibyte, true },
        { "a long value without references", "<a b=\"" + juce::String::repeatedString ("x", 250000) + "\"/>", quarterMebibyte, true },
        { "references spread over many short values",
          "<a>" + juce::String::repeatedString ("<b c=\"" + juce::String::repeatedString ("&lt;", 30) + "\"/>", 2000) + "</a>", quarterMebibyte, true },
    };

    for (const auto& c : cases)
    {
        ASSERT_LE (c.text.getNumBytesAsUTF8(), c.maxBytes) << c.label;
        EXPECT_EQ (QN::XmlGuard::accepts (c.text, c.maxBytes), c.accepted) << c.label;
    }
}

TEST (XmlGuard, OnlyWellFormedUtf8IsAccepted)
{
    const std::pair<const char*, bool> texts[] = {
        { "<a b=\"\xc3\xa9\">\xe2\x82\xac \xf0\x9f\x8e\xb5 \xf4\x8f\xbf\xbf</a>", true },
        { "<a>\xff</a>", false },
        { "<a>x</a>\xc3", false },           // a lead byte at the very end
        { "<a>\xe2\x82</a>", false },        // a sequence cut short
        { "<a>\x80</a>", false },             // a lone continuation byte
        { "<a>\xc0\xaf</a>", false },         // an overlong form
        { "<a>\xe0\x80\xaf</a>", false },
        { "<a>\xed\xa0\x80</a>", false },     // a surrogate
        { "<a>\xf4\x90\x80\x80</a>", false }, // beyond the last code point
        { "<a b=\"\xfe\">x</a>", false },
        { "<a><!-- \xf8 --></a>", false },
    };

    for (const auto& [text, accepted] : texts)
        EXPECT_EQ (QN::XmlGuard::accepts (text, std::strlen (text)), accepted) << juce::String::toHexString (text, (int) std::strlen (text));
}

TEST (XmlGuard, LargeTextsAreCheckedInLinearTimeWithoutAllocating)
{
    // Long runs of what the checks search through; a search that started over at each step
    // would take hours here.
    const auto comments = "<a>" + juce::String::repeatedString ("<!--", 200000) + "</a>";
    const auto attributes = "<a " + juce::String::repeatedString ("b=\"&amp;\" ", 200000) + "/>";
    const auto siblings = "<a>" + juce::String::repeatedString ("<b c=\"1\">&#65;</b>", 200000) + "</a>";
    // Repeated declaration openers with no closing are refused too.
    const auto openers = juce::String::repeatedString ("<?xml ", 200000);
    bool results[4] = {};

    {
        // With no byte limit, the size check cannot end the scan early, so every byte is actually
        // examined.
        constexpr auto noLimit = std::numeric_limits<size_t>::max();
        // Counts allocations made inside this scope. The strings are built beforehand and the
        // results go into a plain array, so only the calls to accepts can allocate.
        ScopedAllocationCounter counter;
        // The pointer-and-count form is used so no juce::String conversion happens inside the
        // counted scope.
        results[0] = QN::XmlGuard::accepts (comments.toRawUTF8(), comments.getNumBytesAsUTF8(), noLimit);
        results[1] = QN::XmlGuard::accepts (attributes.toRawUTF8(), attributes.getNumBytesAsUTF8(), noLimit);
        results[2] = QN::XmlGuard::accepts (siblings.toRawUTF8(), siblings.getNumBytesAsUTF8(), noLimit);
        results[3] = QN::XmlGuard::accepts (openers.toRawUTF8(), openers.getNumBytesAsUTF8(), noLimit);
        EXPECT_EQ (counter.getCount(), 0u);
    }

    // The results are checked only after the scope, so any allocation made while gtest reports a
    // failure is not counted.
    EXPECT_FALSE (results[0]);
    EXPECT_TRUE (results[1]);
    EXPECT_TRUE (results[2]);
    EXPECT_FALSE (results[3]);
}
} // namespace
