/*
 * Tests the bridge's URL helpers against fixed tables: URLEncode, the ShopUrl builder with
 * ConfirmationUrl, and MaskUrlForLog. URLEncode is expected to percent-encode the path and query
 * as UTF-8 bytes and to leave the scheme, user info, host, port and fragment as given. Built shop
 * URLs are checked with server_reads, which decodes a query the way a server would. That way the
 * test judges values by what the shop receives, not only by the exact string. Every table loop
 * uses SCOPED_TRACE so that a failure names its case.
 */
#include "bridge/url_encode.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <map>

namespace qb {
namespace {

// Among the expectations, "%" is always re-encoded: an existing %20 becomes %2520. "+" is encoded
// as %2B only in the path and is left alone in the query.
TEST(URLEncode, EncodesPathDocumentAndQueryAndLeavesTheRest)
{
    // name only labels the trace, url is the input and encoded is the exact expected output.
    struct Case {
        const char* name;
        const char* url;
        const char* encoded;
    };
    const Case cases[] = {
        {"plain URL unchanged", "http://shop.gr/api/orders.php?key=abc&day=1", "http://shop.gr/api/orders.php?key=abc&day=1"},
        {"Greek in the document and the query", "http://shop.gr/παραγγελίες.php?πόλη=Αθήνα",
         "http://shop.gr/%CF%80%CE%B1%CF%81%CE%B1%CE%B3%CE%B3%CE%B5%CE%BB%CE%AF%CE%B5%CF%82.php"
         "?%CF%80%CF%8C%CE%BB%CE%B7=%CE%91%CE%B8%CE%AE%CE%BD%CE%B1"},
        {"blanks everywhere", "http://shop.gr/my orders/list file.txt?name=a b", "http://shop.gr/my%20orders/list%20file.txt?name=a%20b"},
        {"percent is encoded again", "http://shop.gr/a%20b.php?x=5%", "http://shop.gr/a%2520b.php?x=5%25"},
        {"plus: encoded in the path, kept in the query", "http://shop.gr/a+b.php?q=a+b", "http://shop.gr/a%2Bb.php?q=a+b"},
        {"the other unsafe characters", "http://shop.gr/[x]*<y>.txt?a=[1]*<2>", "http://shop.gr/%5Bx%5D%2A%3Cy%3E.txt?a=%5B1%5D%2A%3C2%3E"},
        {"several parameters keep their separators", "http://shop.gr/c.php?id=5&doc=7&voucher=&ship=ΑΧ Β",
         "http://shop.gr/c.php?id=5&doc=7&voucher=&ship=%CE%91%CE%A7%20%CE%92"},
        {"a fragment stays as it is", "http://shop.gr/page.php?x=1#top part", "http://shop.gr/page.php?x=1#top part"},
        {"no path", "http://shop.gr", "http://shop.gr"},
        {"no path, a query", "http://shop.gr?q=a b", "http://shop.gr?q=a%20b"},
        {"host with port, user and password untouched", "http://user:pa ss@shop.gr:8080/o l.php?k=v w",
         "http://user:pa ss@shop.gr:8080/o%20l.php?k=v%20w"},
        {"a trailing question mark stays", "http://shop.gr/lines.php?", "http://shop.gr/lines.php?"},
        {"an order file name appended to a folder", "http://shop.gr/orders/ΠΕΛ_12.txt",
         "http://shop.gr/orders/%CE%A0%CE%95%CE%9B_12.txt"},
        {"controls and DEL", "http://shop.gr/a\tb\x7F.txt", "http://shop.gr/a%09b%7F.txt"},
        {"unreserved punctuation stays", "http://shop.gr/~a/b-c_d.e!$'(),;:@=&.txt", "http://shop.gr/~a/b-c_d.e!$'(),;:@=&.txt"},
        {"a bare path", "/orders/a b.txt?x=ά", "/orders/a%20b.txt?x=%CE%AC"},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT_EQ, so without the trace a failure would not say which row
        // broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(URLEncode(QString::fromUtf8(c.url)), QString::fromUtf8(c.encoded));
    }
}

// A query as PHP's parse_str and Python's parse_qs read it: "&" between pairs,
// "=" after the name, "+" a blank, %XX a byte, the bytes in the given charset.
std::map<QString, QString> server_reads(const QString& url, bool greek_code_page = false)
{
    std::map<QString, QString> out;
    // With no "?", indexOf gives -1 and mid(0) treats the whole URL as the query.
    const QString query = url.mid(url.indexOf('?') + 1);
    for (const QString& pair : query.split('&')) {
        // A pair without "=" gives -1, so left(-1) and mid(0) both return the whole pair as name
        // and value.
        const qsizetype eq = pair.indexOf('=');
        auto decode = [&](QString part) {
            // "+" becomes a blank before percent-decoding, so a literal plus only survives if it
            // was sent as %2B.
            const QByteArray bytes = QByteArray::fromPercentEncoding(part.replace('+', ' ').toLatin1());
            if (!greek_code_page)
                return QString::fromUtf8(bytes);
            // As a worked case, byte 0xC3 gives 0x0391 + 2 = U+0393, Γ. Bytes below 0xC1 are taken
            // as the same code point, which covers the ASCII here.
            QString text;  // windows-1253: Α..ω are 0xC1..0xF9 in the order of Unicode's U+0391..
            for (const char b : bytes)
                text += static_cast<unsigned char>(b) >= 0xC1 ? QChar(0x0391 + static_cast<unsigned char>(b) - 0xC1)
                                                              : QChar(static_cast<unsigned char>(b));
            return text;
        };
        // A repeated name overwrites the earlier one, but a value that leaked a separator still
        // adds a new key.
        out[decode(pair.left(eq))] = decode(pair.mid(eq + 1));
    }
    return out;
}

TEST(ShopUrl, ValuesReachTheShopAsTheValuesTheyAre)
{
    // The values hold the query's own specials (+ & = % # ?), Greek letters and an empty string,
    // and each must arrive as one whole value.
    const char* values[] = {"USB-C+", "Α&Β-2", "50% OFF", "a=b", "#1", "Ω ω", "x?y", "c0002&order=9.txt", ""};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const QString url = ShopUrl("utf-8")
                                .text("http://shop.gr/stock φ.php?code=")
                                .value(QString::fromUtf8(value))
                                .text("&qty=")
                                .value("-2,5")
                                .encoded();
        // The configured text stays as configured (encoded as a URL), the values are whole.
        EXPECT_TRUE(url.startsWith("http://shop.gr/stock%20%CF%86.php?code=")) << url.toStdString();
        const auto read = server_reads(url);
        // Exactly two keys shows no value split the query. For example, "c0002&order=9.txt" sent
        // raw would add an "order" key.
        ASSERT_EQ(read.size(), 2u) << url.toStdString();
        EXPECT_EQ(read.at("code"), QString::fromUtf8(value)) << url.toStdString();
        EXPECT_EQ(read.at("qty"), "-2,5");
    }
    // Shops that read the Greek code page get its bytes.
    const QString greek = ShopUrl("windows-1253").text("http://shop.gr/s.php?code=").value("ΑΒΓ-1").encoded();
    // In windows-1253 each Greek capital is one byte, so Α, Β, Γ give %C1 %C2 %C3, and "-1" stays
    // ASCII.
    EXPECT_EQ(greek, "http://shop.gr/s.php?code=%C1%C2%C3-1");
    EXPECT_EQ(server_reads(greek, true).at("code"), "ΑΒΓ-1");
    // A value the code page cannot hold goes whole in UTF-8, and says so; never a "?" for a letter.
    ShopUrl foreign("windows-1253");
    foreign.text("http://shop.gr/s.php?code=").value("MÜLLER-1").text("&qty=").value("3");
    EXPECT_EQ(foreign.encoded(), "http://shop.gr/s.php?code=M%C3%9CLLER-1&qty=3");
    // Only the value that fell back to UTF-8 is listed; "3" fits the code page.
    EXPECT_EQ(foreign.in_utf8(), QStringList{"MÜLLER-1"});
    EXPECT_TRUE(ShopUrl("windows-1253").value("ΑΒΓ-1").in_utf8().isEmpty());
    // The confirmation's markers are values too.
    EXPECT_EQ(ConfirmationUrl("http://s/c.php?doc=#DocId&s=#SHIPCOMP&v=#voucherno&id=", "ΑΧ & ΣΙΑ", "7", "5001", "utf-8"),
              "http://s/c.php?doc=7&s=%CE%91%CE%A7%20%26%20%CE%A3%CE%99%CE%91&v=&id=5001");
}

TEST(URLEncode, MaskedForLogsWithoutKeysOrPasswords)
{
    struct Case {
        const char* url;
        const char* masked;
    };
    // Every query value becomes *** and a bare query is masked whole. An empty value such as "k="
    // stays empty. The whole user info before the host becomes one ***, and a fragment is dropped.
    const Case cases[] = {
        {"http://shop.gr/orders.php?key=s3cret&day=1", "http://shop.gr/orders.php?key=***&day=***"},
        {"http://shop.gr/orders.php?s3cret", "http://shop.gr/orders.php?***"},
        // The user and the password go whole, whatever a raw password holds.
        {"http://user:pw@shop.gr/a.php?k=", "http://***@shop.gr/a.php?k="},
        {"http://shop:p@ss:w#rd@host.gr/a.php", "http://***@host.gr/a.php"},
        {"http://shop:pa/ss?w@host.gr:8080/a.php?k=1", "http://***@host.gr:8080/a.php?k=***"},
        {"https://μαρία:κωδικός@[::1]:8443/a.php", "https://***@[::1]:8443/a.php"},
        {"http://shop.gr/a.php?mail=a@b.gr", "http://shop.gr/a.php?mail=***"},  // an "@" in the query is no user
        {"http://shop.gr/a.php#token=x", "http://shop.gr/a.php"},
        {"http://shop.gr/a.php", "http://shop.gr/a.php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MaskUrlForLog(QString::fromUtf8(c.url)), QString::fromUtf8(c.masked));
    }
}

}  // namespace
}  // namespace qb
