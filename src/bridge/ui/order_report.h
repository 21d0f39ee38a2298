#pragma once
// The printed list of online orders: a Mustache HTML template filled with the
// selected orders, each with its lines and its customer, laid out by
// QTextDocument, shown in a print preview that prints and exports PDF.
//
// The template sees: "pagetitle"; "pagelogo", the address of the logo picture
// (absent when there is none); the section "online_orders", one entry per
// order with every field of the order under its own name; inside it the
// sections "online_order_lines" (the order's lines, every line field under its
// own name) and "customer" (every field of the customer, absent when the
// customer is not in the database).

#include <vector>

#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QString>

#include "bridge/shop_exchange.h"

class QPrinter;
class QTextDocument;

namespace qb {

// The template's text filled in; on a template that cannot be read or parsed,
// an empty result and the reason in error.
QString render_orders_report(const QString& template_text, const std::vector<PrintedOrder>& orders,
                             const QString& title, QString* error, const QString& logo_url = QString());

// The logo's address as the template names it, with the picture put into
// document so that the layout has it at hand; empty when the file cannot be read.
QString add_logo(QTextDocument& document, const QString& logo_file);

// Lays the document out on the printer's pages: an order (from one anchor named
// "online_order" to the next) that would be split across two pages but fits on
// one starts a new page. Done again for each printer, whose page may differ.
void lay_out_pages(QTextDocument& document, QPrinter& printer);

// Writes the document as a PDF file on A4; false when the file cannot be written.
bool export_pdf(QTextDocument& document, const QString& path);

// The preview: print, zoom and page navigation, at 100 %, plus "Export PDF".
class OrdersPrintPreview : public QPrintPreviewDialog {
    Q_DECLARE_TR_FUNCTIONS(qb::OrdersPrintPreview)

public:
    OrdersPrintPreview(QTextDocument& document, QWidget* parent);
    QAction* export_action() const { return export_action_; }
    QAction* print_action() const { return print_action_; }  // Qt's own, with Ctrl+P
    QTextDocument& document() const { return document_; }
    // Asks for a file name and writes the PDF; the result says where (empty: nothing written).
    QString export_to_pdf();

private:
    QTextDocument& document_;
    QAction* export_action_ = nullptr;
    QAction* print_action_ = nullptr;
};

}  // namespace qb
