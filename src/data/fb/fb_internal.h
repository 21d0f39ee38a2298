#pragma once
// Pieces shared by the files of the Firebird layer and nobody else: the status
// object every call needs, and the turning of a Firebird status into fb::Error.

#include <firebird/Interface.h>

#include "data/fb/fb.h"

namespace qb::fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status vector for one call sequence. Calls made with get() throw
// Firebird::FbException, which the public functions turn into fb::Error.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// For destructors, which must not throw: errors are left in the vector for the
// caller to look at.
class QuietStatus {
public:
    QuietStatus();
    ~QuietStatus();
    QuietStatus(const QuietStatus&) = delete;
    QuietStatus& operator=(const QuietStatus&) = delete;
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;

private:
    Firebird::IStatus* raw_;
    Firebird::CheckStatusWrapper wrapper_;
};

Error to_error(Firebird::IStatus* status);
[[noreturn]] void rethrow(const Firebird::FbException& e);

}  // namespace qb::fb::detail
