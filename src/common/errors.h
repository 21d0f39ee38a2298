#pragma once
// The one error type of the parsing routines: the message quotes the text that
// could not be read, so a log line shows which field of which record failed.

#include <stdexcept>
#include <QString>

namespace qb {

class ConversionError : public std::runtime_error {
public:
    ConversionError(const QString& what_failed, const QString& text)
        : std::runtime_error(QStringLiteral("%1: '%2'").arg(what_failed, text).toStdString()),
          text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A file that could not be created, read or written; the message names the path
// and the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason)
        : std::runtime_error(QStringLiteral("%1: %2").arg(path, reason).toStdString()), path_(path) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace qb
