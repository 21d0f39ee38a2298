#include "bridge/page_text.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <unordered_map>
#include <vector>

#include <QRegularExpression>
#include <QStringDecoder>

#include <gumbo.h>

namespace qb {
namespace {

// ---- charsets -------------------------------------------------------------------

QByteArray charset_in(const QByteArray& text)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-:.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

bool is_utf8_label(const QByteArray& label)
{
    return label.isEmpty() || label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8";
}

// The iconv name for a label. Browsers read the Latin-1 labels as windows-1252.
QByteArray iconv_name(const QByteArray& label)
{
    static const std::unordered_map<std::string, const char*> names{
        {"windows-1253", "CP1253"},   {"cp1253", "CP1253"},         {"x-cp1253", "CP1253"},
        {"iso-8859-7", "ISO-8859-7"}, {"iso8859-7", "ISO-8859-7"},  {"iso_8859-7", "ISO-8859-7"},
        {"greek", "ISO-8859-7"},      {"greek8", "ISO-8859-7"},     {"elot_928", "ISO-8859-7"},
        {"iso-ir-126", "ISO-8859-7"}, {"csisolatingreek", "ISO-8859-7"},
        {"iso-8859-1", "CP1252"},     {"iso8859-1", "CP1252"},      {"latin1", "CP1252"},
        {"l1", "CP1252"},             {"us-ascii", "CP1252"},       {"ascii", "CP1252"},
        {"windows-1252", "CP1252"},   {"cp1252", "CP1252"},
    };
    const auto it = names.find(label.toStdString());
    return it != names.end() ? QByteArray(it->second) : label.toUpper();
}

// windows-1252 as browsers read it (and so every Latin-1 label): the five bytes
// it leaves undefined are the C1 controls of the same number, never an error.
// Apache labels its folder listings so, whatever the file names' bytes are.
QByteArray windows_1252_to_utf8(const QByteArray& bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text.toUtf8();
}

QByteArray without_bom(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// ---- rendering ------------------------------------------------------------------

enum class TagKind { Inline, Skip, Block, Paragraph, Break, Cell, Row, Preformatted };

TagKind kind_of(GumboTag tag)
{
    static const std::unordered_map<int, TagKind> kinds = [] {
        std::unordered_map<int, TagKind> k;
        auto add = [&](std::initializer_list<const char*> names, TagKind kind) {
            for (const char* n : names)
                if (const GumboTag t = gumbo_tag_enum(n); t != GUMBO_TAG_UNKNOWN)
                    k[t] = kind;
        };
        add({"head", "title", "script", "style", "noscript", "template", "textarea", "select", "iframe",
             "object", "embed", "video", "audio", "canvas", "frameset", "frame", "noframes"},
            TagKind::Skip);
        add({"html", "body", "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
             "div", "dl", "dd", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4",
             "h5", "h6", "header", "hgroup", "hr", "li", "main", "menu", "nav", "ol", "ul", "section", "summary",
             "table", "caption", "legend"},
            TagKind::Block);
        add({"p"}, TagKind::Paragraph);
        add({"br"}, TagKind::Break);
        add({"td", "th"}, TagKind::Cell);
        add({"tr"}, TagKind::Row);
        add({"pre", "listing", "plaintext", "xmp"}, TagKind::Preformatted);
        return k;
    }();
    const auto it = kinds.find(tag);
    return it == kinds.end() ? TagKind::Inline : it->second;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Collects the text the way a browser lays it out: blanks collapse into one and
// vanish at the start and end of lines; the line breaks that blocks require are
// kept as a count and written only when more text follows, so blocks add no
// breaks at the start or end of the page, and neighbouring blocks share theirs.
class TextCollector {
public:
    std::string out;
    QList<QByteArray> links;  // every <a href>, as the page wrote it

    void require_breaks(int count)
    {
        if (count > pending_breaks_)
            pending_breaks_ = count;
        pending_space_ = false;
        line_start_ = true;
    }

    // A literal break or tab: blanks before it vanish, blanks after it too.
    void literal(char c)
    {
        flush_breaks();
        pending_space_ = false;
        out += c;
        line_start_ = true;
    }

    void cell_boundary()
    {
        pending_space_ = false;
        line_start_ = true;
    }

    void text(const char* s, std::size_t n)
    {
        std::size_t run = 0;  // start of the current run of visible characters
        for (std::size_t i = 0; i < n; ++i) {
            if (!is_space(s[i]))
                continue;
            if (i > run)
                visible(s + run, i - run);
            if (!line_start_)
                pending_space_ = true;
            run = i + 1;
        }
        if (n > run)
            visible(s + run, n - run);
    }

    void preformatted(const char* s, std::size_t n)
    {
        if (n == 0)
            return;
        before_visible();
        out.append(s, n);
        line_start_ = s[n - 1] == '\n';
    }

private:
    void flush_breaks()
    {
        if (pending_breaks_ > 0 && !out.empty())
            out.append(static_cast<std::size_t>(pending_breaks_), '\n');
        pending_breaks_ = 0;
    }

    void before_visible()
    {
        if (pending_breaks_ > 0) {
            flush_breaks();
        } else if (pending_space_) {
            out += ' ';
        }
        pending_space_ = false;
    }

    void visible(const char* s, std::size_t n)
    {
        before_visible();
        out.append(s, n);
        line_start_ = false;
    }

    int pending_breaks_ = 0;
    bool pending_space_ = false;
    bool line_start_ = true;
};

bool is_cell(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return false;
    return kind_of(node->v.element.tag) == TagKind::Cell;
}

// Whether a cell has another cell after it in its row (a tab separates them).
bool has_next_cell(const GumboNode* node)
{
    const GumboNode* parent = node->parent;
    if (!parent || (parent->type != GUMBO_NODE_ELEMENT && parent->type != GUMBO_NODE_TEMPLATE))
        return false;
    const GumboVector& siblings = parent->v.element.children;
    for (unsigned i = node->index_within_parent + 1; i < siblings.length; ++i)
        if (is_cell(static_cast<const GumboNode*>(siblings.data[i])))
            return true;
    return false;
}

void collect(const GumboNode* root, TextCollector& text)
{
    // Iterative, so that a page of thousands of unclosed tags cannot exhaust the stack.
    struct Frame {
        const GumboNode* node;
        unsigned next_child;
        TagKind kind;
    };
    std::vector<Frame> stack;
    int preformatted_depth = 0;

    auto enter = [&](const GumboNode* node) {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: {
            const char* s = node->v.text.text;
            const std::size_t n = std::char_traits<char>::length(s);
            if (preformatted_depth > 0)
                text.preformatted(s, n);
            else
                text.text(s, n);
            return;
        }
        case GUMBO_NODE_DOCUMENT:
            stack.push_back({node, 0, TagKind::Inline});
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        default:
            return;  // comments
        }
        const GumboElement& e = node->v.element;
        if (e.tag == GUMBO_TAG_A)
            if (const GumboAttribute* href = gumbo_get_attribute(&e.attributes, "href"))
                text.links << QByteArray(href->value);
        const TagKind kind = kind_of(e.tag);
        if (kind == TagKind::Skip || gumbo_get_attribute(&e.attributes, "hidden"))
            return;
        switch (kind) {
        case TagKind::Break:
            text.literal('\n');
            return;
        case TagKind::Block:
        case TagKind::Row:
            text.require_breaks(1);
            break;
        case TagKind::Paragraph:
            text.require_breaks(2);
            break;
        case TagKind::Preformatted:
            text.require_breaks(1);
            ++preformatted_depth;
            break;
        case TagKind::Cell:
            text.cell_boundary();
            break;
        default:
            break;
        }
        stack.push_back({node, 0, kind});
    };

    auto leave = [&](const Frame& frame) {
        switch (frame.kind) {
        case TagKind::Block:
        case TagKind::Row:
            text.require_breaks(1);
            break;
        case TagKind::Paragraph:
            text.require_breaks(2);
            break;
        case TagKind::Preformatted:
            --preformatted_depth;
            text.require_breaks(1);
            break;
        case TagKind::Cell:
            text.cell_boundary();
            if (has_next_cell(frame.node))
                text.literal('\t');
            break;
        default:
            break;
        }
    };

    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const GumboVector& children =
            top.node->type == GUMBO_NODE_DOCUMENT ? top.node->v.document.children : top.node->v.element.children;
        if (top.next_child < children.length) {
            const auto* child = static_cast<const GumboNode*>(children.data[top.next_child++]);
            enter(child);  // may grow the stack: top is not used after this
            continue;
        }
        const Frame done = top;
        stack.pop_back();
        leave(done);
    }
}

}  // namespace

QByteArray CharsetOfContentType(const QByteArray& content_type)
{
    return charset_in(content_type);
}

QByteArray CharsetOfHtmlMeta(const QByteArray& body)
{
    // Browsers look for the declaration in the first 1024 bytes only.
    const QByteArray head = body.left(1024);
    const QByteArray lower = head.toLower();
    for (qsizetype at = 0; (at = lower.indexOf("<meta", at)) >= 0;) {
        qsizetype end = lower.indexOf('>', at);
        if (end < 0)
            end = lower.size();
        if (const QByteArray found = charset_in(head.mid(at, end - at)); !found.isEmpty())
            return found;
        at = end;
    }
    return QByteArray();
}

std::optional<QByteArray> ToUtf8(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray label = charset.trimmed().toLower();
    if (is_utf8_label(label)) {
        const QByteArray text = without_bom(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(text);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    const QByteArray name = iconv_name(label);
    if (name == "CP1252")
        return windows_1252_to_utf8(bytes);
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;  // a charset nobody here knows
    // Every supported charset needs at most four UTF-8 bytes per input byte.
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in_ptr = const_cast<char*>(bytes.constData());
    std::size_t in_left = static_cast<std::size_t>(bytes.size());
    char* out_ptr = out.data();
    std::size_t out_left = static_cast<std::size_t>(out.size());
    const bool whole = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!whole || in_left > 0)
        return std::nullopt;  // a byte the charset leaves undefined, or a sequence cut off at the end
    out.truncate(out_ptr - out.data());
    return without_bom(out);
}

namespace {

// The other of the two Greek code pages, for a label of one of them; else empty.
QByteArray other_greek_code_page(const QByteArray& label)
{
    const QByteArray name = iconv_name(label.trimmed().toLower());
    if (name == "CP1253")
        return "iso-8859-7";
    if (name == "ISO-8859-7")
        return "windows-1253";
    return QByteArray();
}

// How many characters of a Greek text read in the wrong Greek code page: C1
// controls (windows-1253's punctuation in ISO-8859-7), "¶", "µ" and "΅" beside a
// Greek letter (ISO-8859-7's "Ά" and "΅" in windows-1253), a quotation mark
// before a small Greek letter (windows-1253's "Ά" in ISO-8859-7: "’ρτα").
int misread_signs(const QString& text)
{
    auto greek_letter = [&](qsizetype at) {
        return at >= 0 && at < text.size() && text.at(at).isLetter() && text.at(at).script() == QChar::Script_Greek;
    };
    int signs = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80 && c <= 0x9F)
            ++signs;
        else if ((c == u'¶' || c == u'µ' || c == u'΅') && (greek_letter(i - 1) || greek_letter(i + 1)))
            ++signs;
        else if ((c == u'‘' || c == u'’') && greek_letter(i + 1) && text.at(i + 1).isLower())
            ++signs;
    }
    return signs;
}

QByteArray rendered_utf8(const QByteArray& html_utf8, QList<QByteArray>* links = nullptr)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html_utf8.constData(),
                                                   static_cast<std::size_t>(html_utf8.size()));
    if (!output)
        return QByteArray();
    TextCollector text;
    text.out.reserve(static_cast<std::size_t>(html_utf8.size()));
    collect(output->document, text);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    if (links)
        *links = std::move(text.links);
    return QByteArray(text.out.data(), static_cast<qsizetype>(text.out.size()));
}

}  // namespace

QString BrowserPageText(const QByteArray& html_utf8)
{
    return QString::fromUtf8(rendered_utf8(html_utf8));
}

DecodedPage DecodePage(const QByteArray& body, const QByteArray& content_type, const QByteArray& fallback)
{
    const qsizetype semicolon = content_type.indexOf(';');
    const QByteArray mime = (semicolon < 0 ? content_type : content_type.left(semicolon)).trimmed().toLower();
    bool html = mime == "text/html" || mime == "application/xhtml+xml";
    if (mime.isEmpty()) {
        // No type: what a browser would sniff as HTML.
        const QByteArray start = without_bom(body.left(512)).trimmed().left(14).toLower();
        html = start.startsWith("<!doctype html") || start.startsWith("<html") || start.startsWith("<head")
               || start.startsWith("<body");
    }
    // A byte-order mark first, as browsers read it (a site-wide header does not
    // know the page), else the header, else the page's <meta>.
    QByteArray declared;
    QString where;
    if (body.startsWith("\xEF\xBB\xBF")) {
        declared = "utf-8";
        where = QStringLiteral("a byte-order mark");
    } else if (declared = CharsetOfContentType(content_type); !declared.isEmpty()) {
        where = QStringLiteral("the Content-Type header");
    } else if (html) {
        declared = CharsetOfHtmlMeta(body);
        where = QStringLiteral("the page's <meta>");
    }
    // A label nobody here knows is as good as none.
    if (!declared.isEmpty() && !is_utf8_label(declared.trimmed().toLower())) {
        const iconv_t cd = iconv_open("UTF-8", iconv_name(declared.trimmed().toLower()).constData());
        if (cd == reinterpret_cast<iconv_t>(-1))
            declared.clear();
        else
            iconv_close(cd);
    }
    DecodedPage page;
    std::optional<QByteArray> utf8;
    QByteArray read_as = declared.isEmpty() ? QByteArray("utf-8") : declared;  // none declared: UTF-8 when it is
    // A Latin-1 label is a server's default (Apache labels its folder listings
    // so), never a Greek shop's choice: UTF-8 bytes under it are UTF-8.
    if (iconv_name(read_as.trimmed().toLower()) == "CP1252"
        && std::any_of(body.cbegin(), body.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
        && ToUtf8(body, "utf-8")) {
        page.note = QStringLiteral("%1 declares %2, but the bytes are UTF-8; read as utf-8")
                        .arg(where, QString::fromLatin1(declared));
        read_as = "utf-8";
    }
    utf8 = ToUtf8(body, read_as);
    if (!utf8) {
        utf8 = ToUtf8(body, fallback);
        if (utf8) {
            if (!declared.isEmpty())
                page.note = QStringLiteral("%1 declares %2, but the bytes are not %2; read as %3")
                                .arg(where, QString::fromLatin1(declared), QString::fromLatin1(fallback));
            read_as = fallback;
        }
    }
    if (!utf8) {
        const QByteArray tried = read_as.toLower() == fallback.toLower() ? QByteArray() : read_as;
        page.error = tried.isEmpty() ? QStringLiteral("the page cannot be read as %1").arg(QString::fromLatin1(fallback))
                                     : QStringLiteral("the page cannot be read as %1 or as %2")
                                           .arg(QString::fromLatin1(tried), QString::fromLatin1(fallback));
        return page;
    }
    // The two Greek code pages differ in a few bytes only; read in the wrong one,
    // a Greek text shows signs beside its letters there ("¶ρτα" for "Άρτα").
    if (const QByteArray other = other_greek_code_page(read_as); !other.isEmpty()) {
        if (const std::optional<QByteArray> alternative = ToUtf8(body, other);
            alternative
            && misread_signs(QString::fromUtf8(*alternative)) < misread_signs(QString::fromUtf8(*utf8))) {
            const QString why = QStringLiteral("its Greek letters read as signs in %1; read as %2")
                                    .arg(QString::fromLatin1(read_as.toLower()), QString::fromLatin1(other));
            page.note = declared.isEmpty() || read_as != declared
                            ? QStringLiteral("the page declares no charset, and %1").arg(why)
                            : QStringLiteral("%1 declares %2, but %3").arg(where, QString::fromLatin1(declared), why);
            utf8 = alternative;
        }
    }
    page.text_utf8 = html ? rendered_utf8(*utf8, &page.links) : *utf8;
    // A replacement character stands where a letter was lost, in the page as
    // it came or where the renderer could not read a reference ("&#0;"): the
    // page cannot be used.
    if (page.text_utf8.contains("\xEF\xBF\xBD")) {
        page.text_utf8.clear();
        page.error = QStringLiteral("the page holds characters that cannot be read (U+FFFD)");
    }
    return page;
}

QByteArray PageTextUtf8OfResponse(const QByteArray& body, const QByteArray& content_type)
{
    return DecodePage(body, content_type, "windows-1253").text_utf8;
}

QString PageTextOfResponse(const QByteArray& body, const QByteArray& content_type)
{
    return QString::fromUtf8(PageTextUtf8OfResponse(body, content_type));
}

}  // namespace qb
