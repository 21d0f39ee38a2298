#pragma once
// Shop URLs as the exchange sends them. Settings hold URLs as people type them
// (Greek words, blanks, order file names), so every URL but the changed-customers
// page is percent-encoded before it is loaded: the URL is cut into scheme, host,
// path, document, query and fragment, path, document and query are encoded, and
// the parts are joined again. A "%" is encoded too, so a URL that is already
// encoded gets encoded twice; settings hold the plain form.

#include <QString>

namespace qb {

// path and document: each of * # % < > + [ ], the blank and every character
// outside "!".."~" becomes %XX (upper-case hex; non-ASCII as its UTF-8 bytes);
// the query the same, except "+"; "&" and "=" stay as they are. The scheme, the
// host with its user, password and port, and the fragment stay untouched.
QString URLEncode(const QString& url);

// The URL with every query value and any password replaced by "***", for log
// lines: shop URLs may carry keys.
QString MaskUrlForLog(const QString& url);

}  // namespace qb
