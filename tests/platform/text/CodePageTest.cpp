#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

using namespace tov::text;

namespace {

struct Letter {
    char16_t ch;
    unsigned char cp1254;
    unsigned char cp857;
};

// Every Turkish letter outside ASCII, with its byte in the Windows and the DOS code page.
const Letter kTurkish[] = {
    {u'ç', 0xE7, 0x87}, {u'Ç', 0xC7, 0x80}, {u'ş', 0xFE, 0x9F}, {u'Ş', 0xDE, 0x9E},
    {u'ı', 0xFD, 0x8D}, {u'İ', 0xDD, 0x98}, {u'ğ', 0xF0, 0xA7}, {u'Ğ', 0xD0, 0xA6},
    {u'ü', 0xFC, 0x81}, {u'Ü', 0xDC, 0x9A}, {u'ö', 0xF6, 0x94}, {u'Ö', 0xD6, 0x99},
};

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray b;
    for (unsigned char c : list)
        b.append(char(c));
    return b;
}

} // namespace

TEST(CodePage, TurkishLettersHaveTheirBytesInBothCodePages)
{
    for (const Letter &l : kTurkish) {
        const QString s(QChar(l.ch));
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(encode(s, CodePage::Cp1254), bytes({l.cp1254}));
        EXPECT_EQ(encode(s, CodePage::Cp857), bytes({l.cp857}));
        EXPECT_EQ(decode(bytes({l.cp1254}), CodePage::Cp1254), s);
        EXPECT_EQ(decode(bytes({l.cp857}), CodePage::Cp857), s);
    }
}

TEST(CodePage, WholeTextRoundTrips)
{
    const QString text = QStringLiteral("Şişli Oda 101: Gül Çiçek, İğdır ÖZGÜR ığüşöç\r\n");
    for (CodePage page : {CodePage::Cp1254, CodePage::Cp857}) {
        const QByteArray b = encode(text, page);
        EXPECT_EQ(b.size(), text.size()) << codePageName(page); // one byte per character
        EXPECT_EQ(decode(b, page), text) << codePageName(page);
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarksAndNothingIsLost)
{
    struct Case {
        QString text;
        CodePage page;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("a€b"), CodePage::Cp1254, bytes({'a', 0x80, 'b'})}, // the euro sign exists in CP1254
        {QStringLiteral("a€b"), CodePage::Cp857, "a?b"},
        {QStringLiteral("Ω中x"), CodePage::Cp1254, "??x"},
        {QStringLiteral("1😀2"), CodePage::Cp857, "1?2"}, // a character outside the BMP is one '?'
        {QString(QChar(0xD800)) + QLatin1String("z"), CodePage::Cp1254, "?z"}, // a lone surrogate
        {QStringLiteral("ş\u00A0"), CodePage::Cp857, bytes({0x9F, 0xFF})}, // no-break space exists in CP857
        {QString(), CodePage::Cp1254, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + codePageName(c.page));
        EXPECT_EQ(encode(c.text, c.page), c.expected);
    }
}

TEST(CodePage, UndefinedBytesDecodeToQuestionMarks)
{
    // 0x81 and 0x8D have no character in CP1254; 0xD5 none in CP857.
    EXPECT_EQ(decode(bytes({'a', 0x81, 0x8D, 'b', 0xFD}), CodePage::Cp1254), QStringLiteral("a??bı"));
    EXPECT_EQ(decode(bytes({0xD5, 0x98}), CodePage::Cp857), QStringLiteral("?İ"));
}

TEST(CodePage, LongTextIsConvertedCompletely)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += (i % 7 == 0) ? QStringLiteral("中") : QStringLiteral("ğ");
    const QByteArray b = encode(text, CodePage::Cp857);
    ASSERT_EQ(b.size(), text.size());
    EXPECT_EQ(b.count('?'), (20000 + 6) / 7);
    EXPECT_EQ(decode(b, CodePage::Cp857).size(), text.size());
}

TEST(CodePage, Utf8Validation)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii=1", true},
        {QStringLiteral("Çamlık Şile").toUtf8(), true},
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"\xC3", false},                 // cut short
        {"\xE2\x82", false},             // cut short
        {"\x80", false},                 // lone continuation byte
        {"\xC0\xAF", false},             // overlong '/'
        {"\xE0\x80\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
        {"Oda \xFD\xFE", false},         // CP1254 text
        {"\xC3\xA7\xC3", false},         // valid, then cut short
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}
