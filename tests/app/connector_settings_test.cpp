/*
 * Tests ConnectorSettings against a real INI file in a temporary folder. load fills the fields and
 * writes any missing key with its default. timer_rule turns the docs_time text into an enabled
 * flag and an interval in milliseconds, and clamp_docs_time bounds a number of seconds. save
 * writes the working values back, so a fresh load reads them again. The fixture's write and bytes
 * helpers let each test plant exact file contents and compare what load left behind.
 */
#include "app/connector_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/ini_file.h"

namespace qb {
namespace {

class ConnectorSettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared above it: members are built in declaration
    // order.
    QString file = dir.filePath("quillbay.ini");
    void write(const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes()
    {
        QFile f(file);
        // A missing or unreadable file compares as an empty array instead of failing the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ConnectorSettingsFile, FirstStartWritesEveryKeyWithItsDefault)
{
    ConnectorSettings s;
    s.load(file);
    EXPECT_EQ(s.docs_time, "0");
    EXPECT_TRUE(s.empty_shipping);
    EXPECT_FALSE(s.modify_old);
    EXPECT_FALSE(s.timer_rule().enabled);
    // Each first read goes right under the header, so the file lists them in reverse.
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[General]\r\nmodify_old=0\r\nempty_shipping=1\r\n"
                                  "payment_text4=\r\npayment_text3=\r\npayment_text2=\r\npayment_text1=\r\n"
                                  "payment_id4=\r\npayment_id3=\r\npayment_id2=\r\npayment_id1=\r\n"
                                  "docs_time=0\r\ncustomers_id=\r\nshipping_id2=\r\nshipping_id1=\r\n"
                                  "shipping_text2=\r\nshipping_text1=\r\ndocument_id2=\r\ndocument_id1=\r\n"
                                  "document_text2=\r\ndocument_text1=\r\n"));
}

TEST_F(ConnectorSettingsFile, TimerRuleAndClamp)
{
    struct Case {
        const char* text;
        bool enabled;
        int interval_ms;
    };
    // The text is seconds: "120" gives 120000 ms. Empty or non-numeric text stays enabled at 30000
    // ms. Zero and negatives disable the timer, though interval_ms still holds the value times
    // 1000, so "-5" gives -5000.
    const Case cases[] = {{"120", true, 120000}, {"", true, 30000}, {"abc", true, 30000}, {"0", false, 0}, {"-5", false, -5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConnectorSettings s;
        s.docs_time = c.text;
        EXPECT_EQ(s.timer_rule().enabled, c.enabled);
        EXPECT_EQ(s.timer_rule().interval_ms, c.interval_ms);
    }
    // Seconds are bounded to 30..1800: 10 rises to 30, 5000 falls to 1800, and 300 passes
    // unchanged.
    EXPECT_EQ(ConnectorSettings::clamp_docs_time(10), 30);
    EXPECT_EQ(ConnectorSettings::clamp_docs_time(5000), 1800);
    EXPECT_EQ(ConnectorSettings::clamp_docs_time(300), 300);
}

TEST_F(ConnectorSettingsFile, SwitchesAcceptNumbersAndTrueFalseOnly)
{
    // Section and key differ in case from what load writes, and -1 reads as on, so matching
    // ignores case and any nonzero number counts as true.
    write("[general]\r\nEMPTY_SHIPPING=true\r\nmodify_old=-1\r\n");
    ConnectorSettings s;
    s.load(file);
    EXPECT_TRUE(s.empty_shipping);
    EXPECT_TRUE(s.modify_old);

    write("[General]\r\nempty_shipping=yes\r\n");
    try {
        s.load(file);
        FAIL() << "a switch that is not a boolean text must not load";
    } catch (const ConversionError& e) {
        // The conversion error must quote the rejected text, so a user can find the bad line.
        EXPECT_NE(std::string(e.what()).find("'yes'"), std::string::npos) << e.what();
    }
}

TEST_F(ConnectorSettingsFile, SaveWritesTheWorkingValuesBack)
{
    ConnectorSettings s;
    s.load(file);
    s.document_text1 = "ΤΙΜΟΛΟΓΙΟ";
    s.payment_text[2] = "Αντικαταβολή";
    s.docs_time = "300";
    s.modify_old = true;
    s.save(file);
    ConnectorSettings again;
    again.load(file);
    EXPECT_EQ(again.document_text1, QStringLiteral("ΤΙΜΟΛΟΓΙΟ"));
    EXPECT_EQ(again.payment_text[2], QStringLiteral("Αντικαταβολή"));
    EXPECT_EQ(again.timer_rule().interval_ms, 300000);
    EXPECT_TRUE(again.modify_old);
    // Checks the raw stored text rather than the parsed flag: a true switch is saved as "1".
    EXPECT_EQ(IniValue(file, "General", "modify_old", "", IniMode::read), "1");
}

}  // namespace
}  // namespace qb
