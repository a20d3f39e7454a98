/*
 * Checks Turkish upper and lower casing and the comparison that ignores case, where i pairs with İ
 * and ı with I. The comparison exists for UTF-16 strings and for raw UTF-8 bytes, and both are
 * held to the same signs, first on a fixed table and then on random words. Malformed bytes have a
 * test of their own, since only the UTF-8 form can receive them.
 */
#include "platform/text/TurkishCase.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

using namespace tov::text;

TEST(TurkishCase, UpperAndLowerPairTheDottedAndDotlessI)
{
    struct Case {
        const char *text;
        const char *upper;
        const char *lower;
    } cases[] = {
        {"istanbul", "İSTANBUL", "istanbul"},
        {"IŞIK", "IŞIK", "ışık"},
        {"Iğdır İzmir", "IĞDIR İZMİR", "ığdır izmir"},
        {"çöğüşı ÇÖĞÜŞİ", "ÇÖĞÜŞI ÇÖĞÜŞİ", "çöğüşı çöğüşi"},
        {"Straße café", "STRAßE CAFÉ", "straße café"}, // no length change: ß stays
        {"Oda 101 - A/B", "ODA 101 - A/B", "oda 101 - a/b"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(turkishToUpper(text), QString::fromUtf8(c.upper));
        EXPECT_EQ(turkishToLower(text), QString::fromUtf8(c.lower));
        // Sizes count UTF-16 units. Unicode's full upper-casing would turn ß into SS and make
        // "Straße" one unit longer.
        EXPECT_EQ(turkishToUpper(text).size(), text.size());
    }
    // Characters outside the Basic Multilingual Plane survive.
    const QString deseret = QString::fromUcs4(U"\U00010400\U00010428x");
    // Each Deseret letter takes two UTF-16 units, so it has to be cased as a pair. The capital
    // U+10400 becomes U+10428, and the letter that is already small stays.
    EXPECT_EQ(turkishToLower(deseret), QString::fromUcs4(U"\U00010428\U00010428x"));
}

TEST(TurkishCase, ComparisonIgnoresCaseTheTurkishWay)
{
    // Most rows walk along the Turkish alphabet: c, ç, d, then g, ğ, h, ı, i, j, and so on. The
    // last ones fix the rest: "A" sorts after "[" although its code is lower, digits come before
    // letters, and é comes after z.
    struct Case {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        {"ali", "ALİ", 0},   {"ali", "ALI", 1},    {"alı", "ALI", 0},     {"Çiğdem", "ÇİĞDEM", 0}, {"cam", "çam", -1},
        {"çam", "dam", -1},  {"gaz", "ğaz", -1},   {"ğaz", "haz", -1},    {"hız", "ılık", -1},     {"ılık", "ilik", -1},
        {"ilik", "jilet", -1}, {"oda", "öde", -1}, {"öde", "pas", -1},    {"sal", "şal", -1},      {"şal", "tas", -1},
        {"un", "ün", -1},    {"ün", "vazo", -1},   {"ab", "abc", -1},     {"", "a", -1},           {"A", "[", 1},
        {"9", "A", -1},      {"é", "É", 0},        {"z", "é", -1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(QStringLiteral("%1 <> %2").arg(a, b).toStdString());
        const int ab = turkishCompare(a, b), ba = turkishCompare(b, a);
        // Only the sign of a result is used, so (x > 0) - (x < 0) reduces it to -1, 0 or 1.
        // Swapping the arguments must flip it.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
        EXPECT_EQ(turkishEqualsIgnoreCase(a, b), c.sign == 0);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        // The lengths are bytes, not characters: "çam" is 4 bytes long in UTF-8.
        const int u = turkishCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
        EXPECT_EQ((u > 0) - (u < 0), c.sign);
    }
}

TEST(TurkishCase, Utf8AndUtf16ComparisonsAgreeAndOrderConsistently)
{
    // Random texts over Turkish letters of both cases, digits, blanks, punctuation and a
    // character outside the BMP: both forms order alike, and sorting is a total order.
    const QString alphabet = QString::fromUtf8("aAbcCçÇgGğĞhıIiİoOöÖsSşŞuUüÜzZ09 -_[é") + QString::fromUcs4(U"\U0001F600");
    // Splits the alphabet into whole characters and keeps the surrogate pair together. A lone half
    // could not be converted to UTF-8 faithfully, and the two comparisons would then see different
    // texts.
    const QStringList letters = [&] {
        QStringList l;
        for (qsizetype i = 0; i < alphabet.size(); ++i) {
            if (alphabet[i].isHighSurrogate()) {
                l << alphabet.mid(i, 2);
                ++i;
            } else {
                l << alphabet.mid(i, 1);
            }
        }
        return l;
    }();
    // The fixed seed gives the same words on each run, so a failure can be repeated.
    QRandomGenerator rng(20240305);
    QStringList words;
    for (int i = 0; i < 300; ++i) {
        QString w;
        // Gives 0 to 5 letters, so empty and repeated words can turn up among the 300.
        const int n = int(rng.bounded(6));
        for (int k = 0; k < n; ++k)
            w += letters[int(rng.bounded(qint32(letters.size())))];
        words << w;
    }
    for (int i = 0; i + 1 < words.size(); ++i) {
        const QByteArray a = words[i].toUtf8(), b = words[i + 1].toUtf8();
        const int s16 = turkishCompare(words[i], words[i + 1]);
        const int s8 = turkishCompareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size()));
        ASSERT_EQ((s16 > 0) - (s16 < 0), (s8 > 0) - (s8 < 0)) << words[i].toStdString() << " / " << words[i + 1].toStdString();
        EXPECT_EQ(turkishCompare(words[i], words[i + 1]) == 0, turkishFold(words[i]) == turkishFold(words[i + 1]));
    }
    // std::sort needs a consistent strict ordering; with a comparison that contradicts itself its
    // behaviour is undefined. The loop after it allows equal neighbours, as words may differ in
    // case alone.
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return turkishCompare(a, b) < 0; });
    for (int i = 0; i + 1 < words.size(); ++i)
        ASSERT_LE(turkishCompare(words[i], words[i + 1]), 0);
}

TEST(TurkishCase, MalformedUtf8IsOrderedNotRejected)
{
    const char bad1[] = "a\xC3";     // a truncated two-byte sequence
    const char bad2[] = "a\xFF";     // a byte that never starts one
    const char good[] = "a\xC3\xA7"; // aç
    EXPECT_NE(turkishCompareUtf8(bad1, 2, bad2, 2), 0);
    EXPECT_EQ(turkishCompareUtf8(bad1, 2, bad1, 2), 0);
    EXPECT_LT(turkishCompareUtf8(good, 3, bad1, 2), 0);
    const unsigned char overlong[] = {0xC0, 0x80};
    const unsigned char *p = overlong;
    // C0 80 is an overlong form of U+0000. The decoder takes the first byte alone and returns
    // 0xDC00 + 0xC0 = 0xDCC0, a low surrogate that valid UTF-8 cannot produce, then moves p on by
    // one byte.
    EXPECT_EQ(decodeUtf8(p, overlong + 2), char32_t(0xDCC0));
    EXPECT_EQ(p, overlong + 1);
}
