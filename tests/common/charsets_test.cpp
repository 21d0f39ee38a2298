// Text for the Greek code pages: what they hold, Greek capitals that stay
// within them, and what replaces the characters they lack.

#include "common/charsets.h"

#include <gtest/gtest.h>

#include "common/text_tools.h"

namespace qb {
namespace {

// Every letter either Greek code page holds, upper-cased as the connector
// upper-cases shop texts, is held by both: a WIN1253 or an ISO8859_7 column
// takes it.
TEST(Charsets, GreekCapitalsStayWithinBothGreekCodePages)
{
    const SingleByteCharset* windows = SingleByteCharset::named("windows-1253");
    const SingleByteCharset* iso = SingleByteCharset::named("iso-8859-7");
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(iso, nullptr);
    int letters = 0;
    for (char32_t c = 0x370; c <= 0x3FF; ++c) {
        const QChar::Category kind = QChar::category(c);
        if (!(windows->holds(c) || iso->holds(c)) || (kind != QChar::Letter_Lowercase && kind != QChar::Letter_Uppercase))
            continue;
        ++letters;
        const QString capital = UpperNoAccents(QString::fromUcs4(&c, 1));
        SCOPED_TRACE(QString::fromUcs4(&c, 1).toStdString() + " -> " + capital.toStdString());
        ASSERT_EQ(capital.size(), 1);
        EXPECT_TRUE(windows->holds(capital[0].unicode()));
        EXPECT_TRUE(iso->holds(capital[0].unicode()));
        EXPECT_FALSE(capital[0].isLower());
    }
    EXPECT_EQ(letters, 69);  // both cases, final sigma, tonos and dialytika: all were seen
}

TEST(Charsets, WhatReplacesTheCharactersASetLacks)
{
    const SingleByteCharset* windows = SingleByteCharset::named("windows-1253");
    ASSERT_NE(windows, nullptr);
    const auto holds = [&](char32_t c) { return windows->holds(c); };
    const std::pair<const char*, const char*> cases[] = {
        {"Μέλι ανθέων", "Μέλι ανθέων"},                  // held whole: as it is
        {"Müller", "Muller"},                             // letters: their base letter
        {"Crème brûlée", "Creme brulee"},
        {"Ǖber", "Uber"},                                 // marks on marks
        {"a – b — c", "a – b — c"},                       // windows-1253 holds its dashes
        {"emoji \U0001F600!", "emoji ?!"},               // anything else
        {"日本", "??"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(StorableText(QString::fromUtf8(in), holds), QString::fromUtf8(out));
    }
    // A set without the euro sign, the dash and the curly quotes (as the old
    // ISO-8859-7 of some databases).
    const auto plain = [&](char32_t c) {
        return c < 0x80 || (windows->holds(c) && c != U'€' && c != U'–' && c != U'“' && c != U'”');
    };
    EXPECT_EQ(StorableText(QString::fromUtf8("5 € – “καλό”"), plain), QString::fromUtf8("5 EUR - \"καλό\""));
    EXPECT_EQ(windows->encode(QString::fromUtf8("Α&Β ü")), QByteArray("\xC1&\xC2 ?"));
}

}  // namespace
}  // namespace qb
