#include "bridge/page_text.h"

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

QByteArray rendered_utf8(const QByteArray& html_utf8)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html_utf8.constData(),
                                                   static_cast<std::size_t>(html_utf8.size()));
    if (!output)
        return QByteArray();
    TextCollector text;
    text.out.reserve(static_cast<std::size_t>(html_utf8.size()));
    collect(output->document, text);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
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
    // Declared by the header, else a byte-order mark, else the page's <meta>.
    QByteArray declared = CharsetOfContentType(content_type);
    QString where = QStringLiteral("the Content-Type header");
    if (declared.isEmpty() && body.startsWith("\xEF\xBB\xBF")) {
        declared = "utf-8";
        where = QStringLiteral("a byte-order mark");
    } else if (declared.isEmpty() && html) {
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
    if (!declared.isEmpty())
        utf8 = ToUtf8(body, declared);
    else
        utf8 = ToUtf8(body, "utf-8");  // none declared: UTF-8 when the bytes are UTF-8
    if (!utf8) {
        utf8 = ToUtf8(body, fallback);
        if (!declared.isEmpty() && utf8)
            page.note = QStringLiteral("%1 declares %2, but the bytes are not %2; read as %3")
                            .arg(where, QString::fromLatin1(declared), QString::fromLatin1(fallback));
    }
    if (!utf8) {
        page.error = QStringLiteral("the page cannot be read as %1 or as %2")
                         .arg(QString::fromLatin1(declared.isEmpty() ? QByteArray("utf-8") : declared),
                              QString::fromLatin1(fallback));
        return page;
    }
    page.text_utf8 = html ? rendered_utf8(*utf8) : *utf8;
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
