#pragma once
// The test shop as the tests use it: a scenario folder of their own and the
// quillbay-test-shop process serving it on a free loopback port. Pages and
// shop.conf may change between loads; the shop reads them for every request.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qb::test {

class ShopProcess {
public:
    ShopProcess();   // starts the shop; fails the test when it does not come up
    ~ShopProcess();  // ends it

    // A file of the scenario folder (folders are created).
    void put(const QString& name, const QByteArray& bytes) const;
    void put(const QString& name, const QString& text) const { put(name, text.toUtf8()); }
    // The rules of shop.conf, one per entry.
    void rules(const QStringList& lines) const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path) const;
    // The request targets the shop has seen, oldest first.
    QStringList requests() const;
    bool running() const { return port_ > 0; }

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace qb::test
