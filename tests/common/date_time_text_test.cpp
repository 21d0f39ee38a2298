/*
 * Checks that the date parser reads the forms shops write and refuses the rest, and that the
 * formatter fills program patterns using the current regional separators. The fixture sets those
 * separators with use() and restores the previous format after each test.
 */
#include "common/date_time_text.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include "regional_fixture.h"

namespace qb {
namespace {

using DateTimeText = RegionalFixture;

TEST_F(DateTimeText, ParseReadsTheFormsShopsWrite)
{
    const QDateTime moment(QDate(2019, 3, 5), QTime(14, 7, 9));
    const QDateTime day(QDate(2019, 3, 5), QTime(0, 0));
    // An offset names the shop's clock: the moment on this computer's.
    const QDateTime athens = QDateTime(QDate(2019, 3, 5), QTime(14, 7, 9), QTimeZone(7200)).toLocalTime();
    // A trailing Z means UTC. Like the offset forms, it is turned into local time, so the expected
    // values hold in any time zone the test runs in.
    const QDateTime utc = QDateTime(QDate(2019, 3, 5), QTime(14, 7, 9), QTimeZone::utc()).toLocalTime();
    // A null expected value marks refused text: an impossible day, an all-zero date, hour 25,
    // stray letters, a two-digit year, trailing words or blank text. Outer blanks are dropped, and
    // seconds or the whole time may be left out.
    const std::pair<const char*, QDateTime> cases[] = {
        {"2019-03-05 14:07:09", moment},
        {"05/03/2019 14:07:09", moment},
        {"2019-03-05T14:07:09", moment},
        {"2019-03-05T14:07:09+02:00", athens},
        {"2019-03-05T14:07:09.123+0200", athens},
        {"2019-03-05T14:07:09Z", utc},
        {"2019-03-05", day},
        {"  2019-03-05  ", day},
        {"2019-03-05 14:07", QDateTime(QDate(2019, 3, 5), QTime(14, 7))},
        {"5/3/2019", day},
        {"05/03/2019", day},
        {"5/3/2019 14:07:09", moment},
        {"05.03.2019", day},
        {"2019-02-30 00:00:00", {}},
        {"0000-00-00 00:00:00", {}},
        {"0000-00-00", {}},
        {"2019-03-05 25:00:00", {}},
        {"20x9-03-05 14:07:09", {}},
        {"31/12/19", {}},  // a two-digit year is no year
        {"2019-03-05 14:07:09 tomorrow", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDateTimeText(text), expected);
        // Equality alone is not enough here, so nullness is checked on its own: refused text must
        // come back as a null value.
        EXPECT_EQ(ParseDateTimeText(text).isNull(), expected.isNull());
    }
}

TEST_F(DateTimeText, FormatUsesProgramPatternsAndRegionalSeparators)
{
    use(',', '.');  // date separator "/"
    const QDateTime when(QDate(2026, 12, 5), QTime(9, 3, 7, 45));
    // In these patterns mm is the month and nn the minutes, and zzz pads milliseconds (45 gives
    // 045). Quoted text is copied as written, and single letters print without padding (9:3).
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy_mm_dd", "2026_12_05"},
        {"yyyy_mm_dd_hh_nn_ss", "2026_12_05_09_03_07"},
        {"hh:mm:ss:zzz", "09:03:07:045"},
        {"yyyymmdd_hhnn", "20261205_0903"},
        {"d/m/yy", "5/12/26"},
        {"dd.mm.yyyy", "05.12.2026"},
        {"\"day\" d", "day 5"},
        {"h:n am/pm", "9:3 am"},
        {"mmmm", "Δεκέμβριος"},
    };
    for (const auto& [pattern, expected] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(pattern), when), QString::fromUtf8(expected));
    }
    use('.', ',');  // date separator "-"
    // The '/' in a pattern prints the current date separator, so the same pattern now gives
    // dashes.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", when), "05-12-2026");
}

}  // namespace
}  // namespace qb
