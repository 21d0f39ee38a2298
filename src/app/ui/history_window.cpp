/*
 * Rebuilds a tree of the history's cycles, one top-level row per cycle with its orders, refused
 * records and outbox entries as child rows, and answers a filter and a double click from what it
 * stored. Each row keeps three values on column 0 under the roles below: the index of its cycle in
 * cycles_, the text a double click shows and, on child rows only, the key the disk log is searched
 * for. reload replaces cycles_ and the tree together, then applies the current filter again, so a
 * reload keeps what the operator typed. details_of joins a row's stored text with the log lines
 * log_lines_naming finds.
 */
#include "app/ui/history_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/history.h"
#include "bridge/ui/plain_reason.h"
#include "bridge/ui/window_routines.h"

namespace qb {
namespace {

// The order must match the header labels set in the constructor: each value is both a column index
// and the place of its label.
enum Column { when_column, what_column, result_column, document_column, reason_column, confirmation_column };

// Where a row's story is kept.
constexpr int cycle_role = Qt::UserRole;       // the index of its cycle
constexpr int details_role = Qt::UserRole + 1;  // what a double click shows
// Only child rows set this role; a cycle's own row has none, so its details carry no log lines.
constexpr int key_role = Qt::UserRole + 2;      // the order id or record key the log is searched for

// The result as the operator reads it.
QString result_text(const QString& result)
{
    // A result the history holds that is none of the known ones is shown as it was recorded.
    if (result == QLatin1String(CycleReport::imported_result))
        return HistoryWindow::tr("Καταχωρήθηκε");
    if (result == QLatin1String(CycleReport::reimported_result))
        return HistoryWindow::tr("Καταχωρήθηκε ξανά");
    if (result == QLatin1String(CycleReport::skipped_result))
        return HistoryWindow::tr("Παραλείφθηκε");
    if (result == QLatin1String(CycleReport::waiting_result))
        return HistoryWindow::tr("Σε αναμονή");
    if (result == QLatin1String(CycleReport::failed_result))
        return HistoryWindow::tr("Απέτυχε");
    return result;
}

// The confirmation's fate as the history keeps it ("delivered", "waiting in the outbox: why").
QString confirmation_text(const QString& fate)
{
    if (fate == QLatin1String("delivered"))
        return HistoryWindow::tr("Παραδόθηκε");
    // The prefix is cut off and the rest kept: "waiting in the outbox: timeout" becomes "Σε
    // αναμονή: timeout"; any other fate, an empty one too, is shown as it came.
    const QString waiting = QStringLiteral("waiting in the outbox: ");
    if (fate.startsWith(waiting))
        return HistoryWindow::tr("Σε αναμονή: %1").arg(fate.mid(waiting.size()));
    return fate;
}

// What waits in the outbox, as the history names it ("confirmation", "stock figure").
QString kind_text(const QString& kind)
{
    // QT_TRANSLATE_NOOP only marks the words for translation and leaves them as they are, so kind
    // is compared with the English word and tr finds its translation under this context.
    static const char* const kinds[] = {QT_TRANSLATE_NOOP("qb::HistoryWindow", "confirmation"),
                                        QT_TRANSLATE_NOOP("qb::HistoryWindow", "stock figure")};
    for (const char* known : kinds)
        if (kind == QLatin1String(known))
            return HistoryWindow::tr(known);
    return kind;
}

// Any mode other than these two, an empty one too, is shown as the program itself.
QString mode_text(const QString& mode)
{
    if (mode == QLatin1String("once"))
        return HistoryWindow::tr("μία φορά (--once)");
    if (mode == QLatin1String("headless"))
        return HistoryWindow::tr("υπηρεσία (--headless)");
    return HistoryWindow::tr("πρόγραμμα");
}

}  // namespace

HistoryWindow::HistoryWindow(QString history_file, QString log_folder)
    : history_file_(std::move(history_file)), log_folder_(std::move(log_folder))
{
    setObjectName(QStringLiteral("history_window"));
    setWindowTitle(tr("Ιστορικό"));
    setWindowFlags(Qt::Window);
    setFont(window_font());
    resize(900, 520);

    filter_edit = new QLineEdit(this);
    filter_edit->setObjectName(QStringLiteral("history_filter"));
    filter_edit->setPlaceholderText(tr("Αναζήτηση: αριθμός παραγγελίας ή κείμενο"));
    filter_edit->setClearButtonEnabled(true);
    // Each keystroke hides or shows rows already built; nothing is read again.
    connect(filter_edit, &QLineEdit::textChanged, this, [this](const QString& text) { apply_filter(text); });
    log_folder_button = new QPushButton(tr("Φάκελος &καταγραφής"), this);
    log_folder_button->setObjectName(QStringLiteral("log_folder_button"));
    log_folder_button->setToolTip(log_folder_);
    connect(log_folder_button, &QPushButton::clicked, this, [this] { open_log_folder(); });
    auto* reload_button = new QPushButton(tr("&Ανανέωση"), this);
    reload_button->setObjectName(QStringLiteral("reload_button"));
    connect(reload_button, &QPushButton::clicked, this, [this] { reload(); });

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("history_tree"));
    tree->setHeaderLabels({tr("Πότε"), tr("Τι"), tr("Αποτέλεσμα"),
                           tr("Παραστατικό"), tr("Αιτία"), tr("Επιβεβαίωση")});
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->header()->setStretchLastSection(false);
    // The reason column takes the width left over; reload sizes the others to their contents.
    tree->header()->setSectionResizeMode(reason_column, QHeaderView::Stretch);
    // itemActivated comes with a double click or with Enter on a row.
    connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { show_details(item); });

    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);

    status_label = new QLabel(this);
    status_label->setObjectName(QStringLiteral("history_status"));

    auto* top = new QHBoxLayout;
    top->addWidget(filter_edit, 1);
    top->addWidget(reload_button);
    top->addWidget(log_folder_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tree, 1);
    layout->addWidget(status_label);
    add_layout_twins(*this);
    reload();
}

void HistoryWindow::reload()
{
    // When the history cannot be read, the list is emptied and the status line says why; the tree
    // below is still cleared, so no stale rows remain.
    try {
        cycles_ = History(history_file_).read();
        status_label->setText(tr("%n κύκλοι στο %1", nullptr, static_cast<int>(cycles_.size()))
                                  .arg(QDir::toNativeSeparators(history_file_)));
    } catch (const std::exception& e) {
        cycles_.clear();
        status_label->setText(tr("Το ιστορικό δεν διαβάζεται: %1").arg(QString::fromUtf8(e.what())));
    }
    const QIcon failed_icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon waiting_icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    tree->clear();
    for (qsizetype c = 0; c < cycles_.size(); ++c) {
        const CycleReport& cycle = cycles_[c];
        auto* item = new QTreeWidgetItem(tree);
        item->setText(when_column, cycle.started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        item->setText(what_column, mode_text(cycle.mode));
        // Rows imported again count with the imported ones.
        item->setText(result_column, tr("%1 καταχωρήθηκαν, %2 σε αναμονή, %3 απέτυχαν")
                                         .arg(cycle.imported + cycle.reimported)
                                         .arg(cycle.waiting)
                                         .arg(cycle.failed.size()));
        // A cycle's reason: what ended it early first, then why the outbox was unusable, then the
        // shop's error; empty when none holds.
        QString why = cycle.fatal;
        if (why.isEmpty())
            why = !cycle.outbox_unusable.isEmpty() ? cycle.outbox_unusable : cycle.shop_error;
        // The reason by its kind, first; the recorded text in the details.
        item->setText(reason_column, PlainReasons::of(why).text);
        // c is the cycle's place in cycles_, which details_of uses to find when the cycle started;
        // it stays right because the tree and cycles_ are rebuilt together.
        item->setData(0, cycle_role, static_cast<int>(c));
        item->setData(0, details_role, cycle.summary());
        // When the cycle reports failures, the critical icon marks one that ended early or has
        // failed orders, the warning icon any other.
        if (cycle.failures())
            item->setIcon(0, !cycle.fatal.isEmpty() || !cycle.failed.isEmpty() ? failed_icon : waiting_icon);

        // Every child carries its cycle's index and its own key, so a double click on it can
        // search the log.
        auto child = [&](const QString& what, const QString& result, const QString& key) {
            auto* row = new QTreeWidgetItem(item);
            row->setText(what_column, what);
            row->setText(result_column, result);
            row->setData(0, cycle_role, static_cast<int>(c));
            row->setData(0, key_role, key);
            return row;
        };
        for (const CycleReport::Order& order : cycle.orders) {
            auto* row = child(tr("Παραγγελία %1").arg(order.orderid), result_text(order.result), order.orderid);
            row->setText(document_column, order.document);
            const PlainReason plain = PlainReasons::of(order.reason, order.field, order.value);
            // The recorded reason with its field for the details, e.g. "bad price (πεδίο price:
            // 'abc')"; the column shows only the plain reason.
            QString reason = order.reason;
            if (!order.field.isEmpty())
                reason += tr(" (πεδίο %1: '%2')").arg(order.field, order.value);
            row->setText(reason_column, plain.text);
            row->setText(confirmation_column, confirmation_text(order.confirmation));
            // When the plain reason equals the recorded one it is said once; otherwise the plain
            // one leads and the recorded one follows under "Λεπτομέρειες". Empty parts leave no
            // line, e.g. order 51 with no document, reason or confirmation gives just "Παραγγελία
            // 51: Καταχωρήθηκε".
            row->setData(0, details_role,
                         tr("Παραγγελία %1: %2\n%3%4%5")
                             .arg(order.orderid, result_text(order.result),
                                  order.document.isEmpty() ? QString() : tr("Παραστατικό: %1\n").arg(order.document),
                                  reason.isEmpty() ? QString()
                                  : plain.text == reason
                                      ? tr("Αιτία: %1\n").arg(reason)
                                      : tr("Αιτία: %1\n").arg(plain.text) + tr("Λεπτομέρειες: %1\n").arg(reason),
                                  order.confirmation.isEmpty()
                                      ? QString()
                                      : tr("Επιβεβαίωση: %1\n").arg(confirmation_text(order.confirmation))));
            // A failed order is marked as failed even when its confirmation also waits.
            if (order.result == QLatin1String(CycleReport::failed_result))
                row->setIcon(0, failed_icon);
            else if (order.result == QLatin1String(CycleReport::waiting_result)
                     || order.confirmation.startsWith(QLatin1String("waiting")))
                row->setIcon(0, waiting_icon);
        }
        // Refused customers and products share one loop; any kind other than "customer" is
        // labelled as a product.
        for (const RecordProblem& p : cycle.customers_refused + cycle.products_refused) {
            const QString what =
                (p.kind == QLatin1String("customer") ? tr("Πελάτης %1") : tr("Είδος %1")).arg(p.key);
            auto* row = child(what, tr("Απορρίφθηκε"), p.key);
            row->setText(reason_column, PlainReasons::of(p.reason, p.field, p.value).text);
            row->setData(0, details_role, tr("%1: απορρίφθηκε\n%2").arg(what, p.text()));
            row->setIcon(0, failed_icon);
        }
        for (const CycleReport::Waiting& w : cycle.outbox) {
            auto* row = child(tr("Προς το κατάστημα: %1 %2").arg(kind_text(w.kind), w.key), tr("Σε αναμονή"), w.key);
            row->setText(reason_column, PlainReasons::of(w.reason).text);
            row->setData(0, details_role, tr("%1 %2 περιμένει να σταλεί\nΑιτία: %3").arg(kind_text(w.kind), w.key, w.reason));
            row->setIcon(0, waiting_icon);
        }
    }
    // Wide enough for every row, the hidden ones too: none is cut when it opens.
    tree->expandAll();
    // The reason column is left out: it stretches to what remains.
    for (int column : {when_column, what_column, result_column, document_column, confirmation_column})
        tree->resizeColumnToContents(column);
    // Only the first cycle in the list is left open.
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    // The rows were rebuilt visible; the filter in the box hides again what it excludes.
    apply_filter(filter_edit->text());
}

void HistoryWindow::apply_filter(const QString& text)
{
    // Spaces around the text do not count; an empty text shows every row.
    const QString wanted = text.trimmed();
    auto holds = [&](const QTreeWidgetItem* item) {
        for (int column = 0; column < item->columnCount(); ++column)
            if (item->text(column).contains(wanted, Qt::CaseInsensitive))
                return true;
        // The recorded reasons too, which the columns tell in other words.
        return item->data(0, details_role).toString().contains(wanted, Qt::CaseInsensitive);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* cycle = tree->topLevelItem(i);
        // A cycle that holds the text shows all its rows; one that does not shows only its
        // matching rows, and stays visible only when one matches.
        const bool cycle_holds = wanted.isEmpty() || holds(cycle);
        bool any = false;
        for (int j = 0; j < cycle->childCount(); ++j) {
            const bool shown = cycle_holds || holds(cycle->child(j));
            cycle->child(j)->setHidden(!shown);
            any = any || shown;
        }
        cycle->setHidden(!cycle_holds && !any);
        // A match opens the cycle to show its rows; clearing the filter leaves opened cycles open.
        if (!wanted.isEmpty() && any)
            cycle->setExpanded(true);
    }
}

QStringList HistoryWindow::log_lines_naming(const QString& text, const QDateTime& since) const
{
    // At most this many lines are returned, the newest ones.
    constexpr int most = 50;
    QStringList found;
    if (text.isEmpty() || log_folder_.isEmpty())
        return found;
    // The text as a whole word: order 51 is not order 5107.
    const QRegularExpression word(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(text)));
    const QFileInfoList files =
        QDir(log_folder_).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        // A file last written before since holds nothing newer than it and is skipped.
        if (since.isValid() && file.lastModified() < since)
            continue;
        QFile f(file.absoluteFilePath());
        // A log file that cannot be opened is passed over without a word.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Each file is read whole; trimming also drops a line's trailing carriage return.
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text_line = QString::fromUtf8(line).trimmed();
            if (word.match(text_line).hasMatch())
                found << text_line;
        }
    }
    // With 80 lines found, the last 50 (the 31st to the 80th) are kept.
    if (found.size() > most)
        found = found.mid(found.size() - most);  // the latest
    return found;
}

QString HistoryWindow::details_of(const QTreeWidgetItem* item) const
{
    QString text = item->data(0, details_role).toString();
    const QString key = item->data(0, key_role).toString();
    const int c = item->data(0, cycle_role).toInt();
    // A cycle's own row has no key and gets only its stored text; the range check keeps an index
    // from a replaced list from reaching past cycles_.
    if (!key.isEmpty() && c >= 0 && c < cycles_.size()) {
        // The search starts a minute before the cycle's start, so log lines written just before
        // the recorded start are found too.
        const QStringList lines = log_lines_naming(key, cycles_[c].started.addSecs(-60));
        text += tr("\nΓραμμές της καταγραφής (%1):\n").arg(QDir::toNativeSeparators(log_folder_));
        text += lines.isEmpty() ? tr("καμία") : lines.join('\n');
    }
    return text;
}

void HistoryWindow::show_details(QTreeWidgetItem* item)
{
    // The text is built anew each time, so the log lines are read at the moment of the double
    // click.
    QMessageBox box(QMessageBox::Information, tr("Ιστορικό"), details_of(item), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("history_details"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void HistoryWindow::open_log_folder() const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(log_folder_));
}

}  // namespace qb
