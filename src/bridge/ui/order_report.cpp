/*
 * Fills a Mustache HTML template with the selected orders, lays the result out in a QTextDocument
 * and prints it or writes it as an A4 PDF. render_orders_report builds the data tree: one entry
 * per order, holding its lines and a customer list of one or none. add_logo must run before
 * setHtml, so that the picture is in the document when the HTML refers to it. lay_out_pages must
 * run on each printer just before document.print, because the page size and the page breaks depend
 * on that printer; the preview and the export both keep this order.
 */
#include "bridge/ui/order_report.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "bridge/ui/window_routines.h"
#include "common/stop_signals.h"

namespace qb {
namespace {

using kainjow::mustache::data;
using kainjow::mustache::mustache;

// The anchor name the template places at the start of each order; lay_out_pages finds the orders
// by it alone.
const QString order_anchor = QStringLiteral("online_order");

// A sheet with room for the binding and the printer's grip.
void set_margins(QPrinter& printer)
{
    // The preview, the print and the PDF export all use these margins, so a page laid out for one
    // matches the others.
    printer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
}

bool starts_order(const QTextBlock& block)
{
    // A block starts an order when any of its fragments carries the anchor among its anchor names.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().anchorNames().contains(order_anchor))
            return true;
    return false;
}

data object_of(const QList<QPair<QString, QString>>& fields)
{
    data object = data::type::object;
    for (const auto& [name, text] : fields)
        object.set(name.toStdString(), text.toStdString());
    return object;
}

}  // namespace

QString add_logo(QTextDocument& document, const QString& logo_file)
{
    if (logo_file.isEmpty())
        return QString();
    // A missing or unreadable file gives a null image, and with it an empty result, so the
    // template gets no "pagelogo".
    const QImage picture(logo_file);
    if (picture.isNull())
        return QString();
    const QUrl url = QUrl::fromLocalFile(logo_file);
    // Stored as a resource under the file's URL, so an image with that address is taken from the
    // document itself.
    document.addResource(QTextDocument::ImageResource, url, picture);
    return url.toString();
}

QString render_orders_report(const QString& template_text, const std::vector<PrintedOrder>& orders,
                             const QString& title, QString* error, const QString& logo_url)
{
    // The template is parsed here; is_valid reports a parse error before any data is built.
    mustache layout{template_text.toStdString()};
    if (!layout.is_valid()) {
        if (error)
            *error = QString::fromStdString(layout.error_message());
        return QString();
    }
    data list = data::type::list;
    for (const PrintedOrder& order : orders) {
        data entry = object_of(order.order);
        data lines = data::type::list;
        for (const auto& line : order.lines)
            lines.push_back(object_of(line));
        entry.set("online_order_lines", lines);
        data customer = data::type::list;  // a list of one or none: the section shows only for a known customer
        if (!order.customer.isEmpty())
            customer.push_back(object_of(order.customer));
        entry.set("customer", customer);
        list.push_back(entry);
    }
    data root = data::type::object;
    root.set("pagetitle", title.toStdString());
    if (!logo_url.isEmpty())
        root.set("pagelogo", logo_url.toStdString());
    root.set("online_orders", list);
    const std::string html = layout.render(root);
    // Rendering can fail as well, so the validity is checked again and a half-rendered text is
    // never returned.
    if (!layout.is_valid()) {
        if (error)
            *error = QString::fromStdString(layout.error_message());
        return QString();
    }
    return QString::fromStdString(html);
}

void lay_out_pages(QTextDocument& document, QPrinter& printer)
{
    // The page in the document's own units, as QTextDocument::print scales it.
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QPaintDevice* device = layout->paintDevice();
    // Without a paint device the document works in 96 dots per inch.
    const qreal dpi_x = device ? device->logicalDpiX() : 96, dpi_y = device ? device->logicalDpiY() : 96;
    // For example, at 1200 dpi a page 8504 device pixels wide becomes 8504 * 96 / 1200, which is
    // about 680 document units.
    const QSizeF page(printer.width() * dpi_x / printer.logicalDpiX(), printer.height() * dpi_y / printer.logicalDpiY());

    std::vector<QTextBlock> starts;
    // The order starts are gathered before any format changes, so each later step works on the
    // same list of blocks.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (starts_order(block))
            starts.push_back(block);
    QTextCursor cursor(&document);
    auto set_break = [&cursor](const QTextBlock& block, bool on) {
        QTextBlockFormat format;
        format.setPageBreakPolicy(on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    };
    // Breaks made for another printer go first.
    for (const QTextBlock& block : starts)
        set_break(block, false);
    // Set only after the old breaks are cleared, so the next layout sees no break from another
    // page size.
    document.setPageSize(page);

    const qreal margin = document.rootFrame()->frameFormat().topMargin() +
                         document.rootFrame()->frameFormat().bottomMargin();
    // The height one page leaves for content once the root frame's top and bottom margins are
    // taken off.
    const qreal room = page.height() - margin;
    // The orders are taken in document order, and the layout is refreshed each time, so a break
    // set for one order moves the ones after it before they are measured. For example, with pages
    // 1000 high, an order from 900 to 1200 gives int(0.9) = 0 and int(1.199) = 1: it is split, and
    // it starts a new page if 300 fits in room. An order taller than room, or one at the very top
    // (top 0), gets no break.
    for (size_t k = 0; k < starts.size(); ++k) {
        // Asking for the size lays out what changed since the last question.
        layout->documentSize();
        const qreal top = layout->blockBoundingRect(starts[k]).top();
        const QTextBlock last = k + 1 < starts.size() ? starts[k + 1].previous() : document.lastBlock();
        const qreal bottom = layout->blockBoundingRect(last).bottom();
        // Using bottom - 1 counts an order that ends exactly on a page edge as lying on the
        // earlier page.
        const bool split = int(top / page.height()) != int((bottom - 1) / page.height());
        if (split && bottom - top <= room && top > 0)
            set_break(starts[k], true);
    }
}

bool export_pdf(QTextDocument& document, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    set_margins(printer);
    QFileInfo target(path);
    // A folder that cannot be written fails before any layout or print work is done.
    if (!QFileInfo(target.absolutePath()).isWritable())
        return false;
    lay_out_pages(document, printer);
    document.print(&printer);
    // QTextDocument::print reports nothing, so success is judged by a file that exists and is not
    // empty.
    return QFileInfo::exists(path) && QFileInfo(path).size() > 0;
}

OrdersPrintPreview::OrdersPrintPreview(QTextDocument& document, QWidget* parent)
    : QPrintPreviewDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("online_orders_preview"));
    setWindowTitle(document.metaInformation(QTextDocument::DocumentTitle));
    printer()->setPageSize(QPageSize(QPageSize::A4));
    set_margins(*printer());
    // Each repaint of the preview lays the document out again for the printer it is given, whose
    // page may have changed.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        lay_out_pages(document_, *p);
        document_.print(p);
    });
    // The zoom widget is found among the dialog's children; without it, the preview keeps its
    // default zoom.
    if (auto* preview = findChild<QPrintPreviewWidget*>()) {
        preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview->setZoomFactor(1.0);
    }
    if (auto* bar = findChild<QToolBar*>()) {
        // Keys for what the preview is for: Ctrl+P prints, Ctrl+E writes the PDF.
        for (QAction* action : bar->actions())
            if (action->objectName() == QLatin1String("printAction")
                || action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                print_action_ = action;
        // The key, and the tooltip that names it.
        auto give_key = [](QAction* action, const QKeySequence& key) {
            action->setShortcut(key);
            action->setToolTip(action->text() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText)
                               + QLatin1Char(')'));
        };
        // Qt's print action is recognised by its object name or its translated text; if neither
        // matches, it gets no key.
        if (print_action_)
            give_key(print_action_, QKeySequence(QKeySequence::Print));
        bar->addSeparator();
        // The export action exists only when the toolbar was found; otherwise export_action()
        // stays null.
        export_action_ = bar->addAction(tr("Export PDF"), this, [this] { export_to_pdf(); });
        export_action_->setObjectName(QStringLiteral("export_pdf"));
        give_key(export_action_, QKeySequence(Qt::CTRL | Qt::Key_E));
    }
    resize(820, 700);
    fit_on_screen(*this);  // the whole of it, its buttons too, on a small screen or at a large scale
    // The program's end (a stop signal) does not wait for the operator to close the preview.
    auto* stop_watch = new QTimer(this);
    connect(stop_watch, &QTimer::timeout, this, [this] {
        if (stop_signalled())
            reject();
    });
    // The stop signal is polled every 200 ms while the preview is open.
    stop_watch->start(200);
}

QString OrdersPrintPreview::export_to_pdf()
{
    QString path = QFileDialog::getSaveFileName(this, tr("Export PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog gives an empty name and nothing is written.
    if (path.isEmpty())
        return QString();
    // The suffix check ignores case, so "list.PDF" is left as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!export_pdf(document_, path)) {
        // A failed write warns the operator; the caller sees the same empty result as a cancel.
        QMessageBox::warning(this, windowTitle(), tr("Το αρχείο δεν γράφτηκε: %1").arg(path));
        return QString();
    }
    return path;
}

}  // namespace qb
