/*
 * Runs the test shop as a child process on its own temporary root. It asks for port 0 and learns
 * the real port from the first line the shop prints. Tests write pages and rules into that root
 * with put() and rules(), build addresses with url(), and read back the request log the shop
 * appends to. When startup fails, port_ stays 0, and running() reports that.
 */
#include "support/shop_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qb::test {

ShopProcess::ShopProcess()
{
    process_.setProgram(QStringLiteral(QB_TEST_SHOP_PATH));
    process_.setArguments({QStringLiteral("--root"), root_.path(), QStringLiteral("--log"),
                           root_.filePath(QStringLiteral("requests.log")), QStringLiteral("--port"),
                           QStringLiteral("0")});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        ADD_FAILURE() << "the test shop did not start: " << process_.errorString().toStdString();
        return;
    }
    QByteArray out;
    // Reads standard output until a whole line has arrived, or until five seconds pass with
    // nothing new. The shop prints its listening line only after it is bound.
    while (!out.contains('\n') && process_.waitForReadyRead(5000))
        out += process_.readAllStandardOutput();
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)/")).match(QString::fromUtf8(out));
    if (!m.hasMatch()) {
        ADD_FAILURE() << "the test shop did not say where it listens: " << out.toStdString()
                      << process_.readAllStandardError().toStdString();
        return;
    }
    port_ = m.captured(1).toInt();
}

ShopProcess::~ShopProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void ShopProcess::put(const QString& name, const QByteArray& bytes) const
{
    const QString path = root_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void ShopProcess::rules(const QStringList& lines) const
{
    put(QStringLiteral("shop.conf"), lines.join('\n') + '\n');
}

QString ShopProcess::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QStringList ShopProcess::requests() const
{
    QFile f(root_.filePath(QStringLiteral("requests.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace qb::test
