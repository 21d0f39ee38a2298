#pragma once
// "Ιστορικό": what the connector did, cycle by cycle, newest first, read from
// the history file (app/history.h). Under each cycle its orders, the records
// the shop's pages were refused for and what waits in the outbox; failed and
// waiting rows are marked. A filter keeps the cycles and rows that hold an
// order id or a text; a double click shows a row's whole reason with the
// lines of the disk log that name it. The window reads files only: it never
// waits for the engine, nor does a cycle wait for it.

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include "app/cycle_report.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qb {

class HistoryWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(qb::HistoryWindow)

public:
    // history_file: the history to show; log_folder: the disk log's folder.
    HistoryWindow(QString history_file, QString log_folder);

    // Reads the history again (shown windows after every cycle).
    void reload();
    // Keeps the cycles and rows that hold the text (any case); empty: all.
    void apply_filter(const QString& text);
    // The row's whole story: what happened, why, and the log lines that name it.
    QString details_of(const QTreeWidgetItem* item) const;
    void open_log_folder() const;

    // For tests and the keyboard.
    QLineEdit* filter_edit = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* log_folder_button = nullptr;
    QLabel* status_label = nullptr;
    const QList<CycleReport>& cycles() const { return cycles_; }
    // The lines of the disk log (its files of the cycle's day and after) that name the text.
    QStringList log_lines_naming(const QString& text, const QDateTime& since) const;

private:
    void show_details(QTreeWidgetItem* item);

    QString history_file_;
    QString log_folder_;
    QList<CycleReport> cycles_;
};

}  // namespace qb
