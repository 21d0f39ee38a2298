#pragma once
// Small routines the ERP's windows share: the wait panel shown over a window
// during long work, the sort arrow on a grid's column title, and the check
// that a window of a class already exists.

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;
class QTableView;

namespace qb {

// A wait panel: a framed box with a caption line, and a progress bar placed by BusyPanel.
class WaitPanel : public QFrame {
public:
    explicit WaitPanel(QWidget* parent);
    void setCaption(const QString& caption);
    QString caption() const;
    QLabel* caption_label() const { return label_; }

private:
    QLabel* label_;
};

// mode 0 shows the panel centred on the window with the busy cursor (the bar
// only when position + maximum > 0); mode 1 hides it and restores the cursor.
void BusyPanel(WaitPanel* panel, QWidget* window, QProgressBar* bar, bool take_focus, int position, int maximum,
               int mode);

// Marks the title of the grid's column for field with the arrow of direction
// ("desc": down, anything else: up); an empty field, or fewer than two rows,
// hides the arrow. The grid's model must be a DatasetTableModel.
void ShowSortGlyph(QTableView* grid, const QString& field, const QString& direction);
// The arrow image, for tests: null before first use.
QLabel* sort_glyph();

// True when a window of the given window's class exists (hidden ones too).
bool FormOfClassOpen(const QWidget* window);

}  // namespace qb
