#pragma once
// Small routines the ERP's windows share: the wait panel shown over a window
// during long work, the sort arrow on a grid's column title, and the check
// that a window of a class already exists.

#include <exception>

#include <QFont>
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

class DataModule;
class Notifier;

// An error of a window's work, which the program outlives: logged as
// "user|class|activity: text|1104" when there is a data module, and shown.
void report_error(DataModule* dbs, Notifier* notifier, const std::exception& error, const QString& activity);

// The font of the windows: Tahoma 8 where it is installed, else the given
// font (the ERP's screen font) when installed and able to show Greek, else a
// face that has Greek letters.
QFont window_font(const QString& preferred = QString());
// Makes the window fit the available area of its screen (the primary one when
// it has none yet) and centres it there.
void fit_on_screen(QWidget& window);

// The key a mnemonic letter is on, on the other layout of a Greek keyboard:
// Α for A, Σ for S, Θ for U, and back; a null QChar when there is none.
QChar layout_twin(QChar letter);
// Each Alt key of the window's buttons and labels answers on either layout: the
// letter's twin gets a shortcut of its own that presses the button (a label:
// focuses its field), unless another control of the window holds that key.
// Call once the window's controls and their texts are made.
void add_layout_twins(QWidget& window);

}  // namespace qb
