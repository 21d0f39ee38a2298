#pragma once
// One running copy per application title and user. The lock is a file under the
// user's runtime folder held with flock(): the kernel drops it when the process
// ends, however it ends, so a copy that was killed never blocks the next start.

#include <QString>

namespace qb {

class SingleInstanceLock {
public:
    // Takes the lock for title; held() tells whether it was ours to take.
    explicit SingleInstanceLock(const QString& title);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    bool held() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Where a later copy asks the holder to show itself: a line is added to
    // this file, which the holder watches. Made empty by the holder.
    QString show_requests() const { return path_ + QStringLiteral(".show"); }
    // A copy that did not get the lock asks the holder to show itself; false when it cannot.
    bool ask_holder_to_show() const;

    // The title of a program file: its name without folder, cut before the first dot.
    static QString title_of(const QString& program_path);

private:
    QString path_;
    int fd_ = -1;
};

// One process per program folder, in every mode: the tray program, "--once"
// and "--headless" hold ".quillbay.lock" in the folder with flock(), their
// process id written in it. The kernel drops the lock when the process ends.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // The process that holds the lock when this one could not take it (0: unknown).
    qint64 holder() const { return holder_; }

private:
    QString path_;
    int fd_ = -1;
    qint64 holder_ = 0;
};

}  // namespace qb
