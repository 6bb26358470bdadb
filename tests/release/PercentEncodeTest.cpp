/*
 * Tests percentEncode with a table of short inputs, a check of the hex digits and one very large
 * text. Together they fix the rule that letters, digits and "-._~" pass through while every other
 * UTF-8 byte becomes "%" and two upper-case digits.
 */
#include "release/PercentEncode.h"

#include <gtest/gtest.h>

using quillbourne::release::percentEncode;

namespace
{
juce::String utf8 (const char* text)
{
    // The String constructor for plain literals expects ASCII, so inputs with bytes from 0x80 up
    // have to come through here.
    return juce::String::fromUTF8 (text);
}

struct EncodingCase
{
    const char* why;
    juce::String input;
    juce::String expected;
};

TEST (PercentEncode, EncodesEveryByteButTheUnreservedOnes)
{
    const EncodingCase cases[] = {
        { "empty text",                 "",                          "" },
        { "space is %20, never +",      " ",                         "%20" },
        { "line feed",                  "\n",                        "%0A" },
        { "CR LF line end",             "\r\n",                      "%0D%0A" },
        { "en dash: three UTF-8 bytes", utf8 ("\xe2\x80\x93"),       "%E2%80%93" },
        { "brackets",                   "[QUILLBOURNE]",             "%5BQUILLBOURNE%5D" },
        { "unreserved stay as they are", "azAZ09-._~",               "azAZ09-._~" },
        { "version points stay",        "Dune 1.0.0",                "Dune%201.0.0" },
        { "URL syntax is encoded",      "a+b&c=d/e?f#g%h:i@j",       "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25h%3Ai%40j" },
        { "two-byte character",         utf8 ("\xc3\xbc"),           "%C3%BC" },
        { "four-byte character",        utf8 ("\xf0\x9f\x98\x80"),   "%F0%9F%98%80" },
        { "tab and DEL",                juce::String ("\t") + juce::String::charToString (0x7f), "%09%7F" },
    };

    // The encoding works per byte, not per character: the two bytes c3 bc become the six
    // characters %C3%BC.
    for (const auto& c : cases)
        EXPECT_EQ (percentEncode (c.input), c.expected) << c.why;
}

TEST (PercentEncode, HexDigitsAreUpperCase)
{
    // Every byte from 0x80 up passes through "%XX"; a lower-case digit would show here.
    const auto encoded = percentEncode (utf8 ("\xc3\xbf\xef\xbf\xbd"));   // "ÿ" and U+FFFD
    EXPECT_EQ (encoded, "%C3%BF%EF%BF%BD");
    // Holds only if no lower-case letter is left anywhere in the result.
    EXPECT_EQ (encoded, encoded.toUpperCase());
}

TEST (PercentEncode, VeryLongTextIsEncodedWhole)
{
    // A million characters: half stay as they are, each en dash grows to nine characters.
    const auto text = juce::String::repeatedString ("a" + utf8 ("\xe2\x80\x93"), 500'000);
    // Each pair of input characters turns into ten, so one million characters grow to five
    // million.
    const auto expected = juce::String::repeatedString ("a%E2%80%93", 500'000);

    EXPECT_EQ (percentEncode (text), expected);
}
} // namespace
