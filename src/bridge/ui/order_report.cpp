#include "bridge/ui/order_report.h"

#include <kainjow/mustache.hpp>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace qb {
namespace {

using kainjow::mustache::data;
using kainjow::mustache::mustache;

data object_of(const QList<QPair<QString, QString>>& fields)
{
    data object = data::type::object;
    for (const auto& [name, text] : fields)
        object.set(name.toStdString(), text.toStdString());
    return object;
}

}  // namespace

QString render_orders_report(const QString& template_text, const std::vector<PrintedOrder>& orders,
                             const QString& title, QString* error)
{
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
    root.set("online_orders", list);
    const std::string html = layout.render(root);
    if (!layout.is_valid()) {
        if (error)
            *error = QString::fromStdString(layout.error_message());
        return QString();
    }
    return QString::fromStdString(html);
}

bool export_pdf(QTextDocument& document, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QFileInfo target(path);
    if (!QFileInfo(target.absolutePath()).isWritable())
        return false;
    document.print(&printer);
    return QFileInfo::exists(path) && QFileInfo(path).size() > 0;
}

OrdersPrintPreview::OrdersPrintPreview(QTextDocument& document, QWidget* parent)
    : QPrintPreviewDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("online_orders_preview"));
    setWindowTitle(document.metaInformation(QTextDocument::DocumentTitle));
    printer()->setPageSize(QPageSize(QPageSize::A4));
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { document_.print(p); });
    if (auto* preview = findChild<QPrintPreviewWidget*>()) {
        preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview->setZoomFactor(1.0);
    }
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        export_action_ = bar->addAction(tr("Export PDF"), this, [this] { export_to_pdf(); });
        export_action_->setObjectName(QStringLiteral("export_pdf"));
    }
    resize(820, 700);
}

QString OrdersPrintPreview::export_to_pdf()
{
    QString path = QFileDialog::getSaveFileName(this, tr("Export PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return QString();
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!export_pdf(document_, path)) {
        QMessageBox::warning(this, windowTitle(), tr("Το αρχείο δεν γράφτηκε: %1").arg(path));
        return QString();
    }
    return path;
}

}  // namespace qb
