/*
 * Shared window helpers built on Qt widgets. BusyPanel lays a WaitPanel and a progress bar over a
 * window under the wait cursor. ShowSortGlyph moves one static arrow label onto whichever grid
 * header it is called for. add_layout_twins gives each Alt mnemonic a second shortcut on the other
 * keyboard layout, through layout_twin and the mnemonic parsing helpers. The arrow is the only
 * shared state; it is held in a guarded pointer, so a destroyed header leaves it null and the next
 * call builds a new one.
 */
#include "bridge/ui/window_routines.h"

#include <typeinfo>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "bridge/ui/dataset_model.h"

#include <QFontDatabase>

#include "data/data_module.h"
#include "data/notifier.h"

namespace qb {

WaitPanel::WaitPanel(QWidget* parent) : QFrame(parent), label_(new QLabel(this))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    // StrongFocus lets BusyPanel's take_focus give the panel keyboard focus, so keys typed during
    // the work reach the panel rather than the window's fields.
    setFocusPolicy(Qt::StrongFocus);
    label_->setObjectName(QStringLiteral("caption"));
    label_->setAlignment(Qt::AlignCenter);
}

void WaitPanel::setCaption(const QString& caption)
{
    label_->setText(caption);
}

QString WaitPanel::caption() const
{
    return label_->text();
}

void BusyPanel(WaitPanel* panel, QWidget* window, QProgressBar* bar, bool take_focus, int position, int maximum,
               int mode)
{
    // Override cursors stack, and the loop pops every level, including any pushed elsewhere, so
    // the normal cursor is back whatever the nesting.
    if (mode == 1) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        panel->hide();
        return;
    }
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    constexpr int panel_width = 300, panel_height = 100;
    // A caption too wide for the panel is cut and ends with "...".
    QString caption = panel->caption();
    const int caption_width = window->fontMetrics().horizontalAdvance(caption);
    if (caption_width > panel_width) {
        // The number of characters kept is scaled by how far the text overshoots, less five for
        // the ellipsis. A 60-character caption 600 pixels wide keeps 60 * 300 / 600 - 5 = 25
        // characters, and the panel keeps the shortened caption.
        const qsizetype keep = caption.size() * panel_width / caption_width - 5;
        caption = caption.left(std::max<qsizetype>(keep, 0)) + QStringLiteral("...");
        panel->setCaption(caption);
    }
    if (panel->parentWidget() != window)
        panel->setParent(window);
    // The panel is centred across and sits half a panel height above centre. In an 800 x 600
    // window it lands at (250, 200), with its middle at y 250 rather than 300.
    panel->setGeometry((window->width() - panel_width) / 2, (window->height() - 2 * panel_height) / 2, panel_width,
                       panel_height);
    panel->caption_label()->setGeometry(10, 10, panel_width - 20, panel_height - 40);
    panel->raise();
    bar->setParent(panel);
    bar->setGeometry(10, panel_height - 20, panel_width - 20, 10);
    bar->setTextVisible(false);
    // A 0..0 range would turn the bar into Qt's busy indicator; a maximum of at least 1 keeps it a
    // plain bar.
    bar->setRange(0, std::max(maximum, 1));
    bar->setValue(position);
    bar->setVisible(position + maximum > 0);
    panel->show();
    // repaint() paints at once rather than on a later event-loop pass, so the panel shows even
    // when long work follows before events are processed.
    panel->repaint();
    if (take_focus)
        panel->setFocus();
}

namespace {

QPointer<QLabel>& shared_glyph()
{
    // QPointer turns null when the label is deleted, for instance along with the header that owns
    // it, so ShowSortGlyph builds a fresh label instead of using a dangling pointer.
    static QPointer<QLabel> glyph;
    return glyph;
}

}  // namespace

QLabel* sort_glyph()
{
    return shared_glyph().data();
}

void ShowSortGlyph(QTableView* grid, const QString& field, const QString& direction)
{
    auto* model = dynamic_cast<DatasetTableModel*>(grid->model());
    if (!model)
        return;
    // One arrow for every grid: it marks the sorted column of the grid sorted last.
    QPointer<QLabel>& glyph = shared_glyph();
    QHeaderView* header = grid->horizontalHeader();
    if (!glyph) {
        glyph = new QLabel(header);
        glyph->setObjectName(QStringLiteral("sort_glyph"));
        glyph->setAlignment(Qt::AlignCenter);
        // The arrow lets mouse events through to the header section beneath it.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (glyph->parentWidget() != header) {
        // Reparenting moves the single arrow onto this grid's header, taking it off the grid that
        // was sorted before.
        glyph->setParent(header);
    }
    const int column = model->rowCount() < 2 ? -1 : model->column_of(field);
    if (column < 0) {
        glyph->hide();
        return;
    }
    const bool down = direction == QLatin1String("desc");
    glyph->setProperty("arrow", down ? QStringLiteral("sort_img_down") : QStringLiteral("sort_img_up"));
    glyph->setPixmap(QPixmap(down ? QStringLiteral(":/icons/sort_img_down.png") : QStringLiteral(":/icons/sort_img_up.png")));
    constexpr int glyph_width = 24;
    const int left = header->sectionViewportPosition(column);
    const int right = left + header->sectionSize(column);
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // The arrow follows the end of the title text but never passes the column's right edge. A
    // section from 100 to 180 with a 70-pixel title gives min(170, 156) = 156.
    const int x = std::min(left + header->fontMetrics().horizontalAdvance(title), right - glyph_width);
    glyph->setGeometry(x, 0, glyph_width, header->height());
    glyph->show();
    glyph->raise();
}

bool FormOfClassOpen(const QWidget* window)
{
    if (!window)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (typeid(*w) == typeid(*window))
            return true;
    return false;
}

void report_error(DataModule* dbs, Notifier* notifier, const std::exception& error, const QString& activity)
{
    // The notifier gets the bare exception text; only the log line carries the activity prefix.
    // Either receiver may be null and is then skipped.
    const QString text = QString::fromUtf8(error.what());
    if (dbs)
        dbs->log_failure(error, LogCode::window_failure, activity + QStringLiteral(": "));
    if (notifier)
        notifier->warning(text);
}

QFont window_font(const QString& preferred)
{
    const QStringList families = QFontDatabase::families();
    QString family = QStringLiteral("DejaVu Sans");
    // Tahoma wins even over a given preferred family. A preferred family counts only when it is
    // installed and lists Greek among its writing systems.
    if (families.contains(QStringLiteral("Tahoma")))
        family = QStringLiteral("Tahoma");
    else if (!preferred.isEmpty() && families.contains(preferred)
             && QFontDatabase::writingSystems(preferred).contains(QFontDatabase::Greek))
        family = preferred;
    QFont font(family);
    font.setPointSize(8);
    return font;
}

void fit_on_screen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The title bar and borders; before the first showing the window manager has
    // not framed the window yet, and a usual frame is kept free for them.
    QSize frame = window.frameGeometry().size() - window.geometry().size();
    if (frame.isEmpty())
        frame = QSize(8, 32);
    // Example: an available area of 1366 x 728, a window of 1400 x 800 and the 8 x 32 frame give
    // 1358 x 696. The framed size then equals the area, so the window goes to the area's top-left
    // corner.
    window.resize(window.size().boundedTo(area.size() - frame));
    QRect placed(QPoint(), window.size() + frame);
    placed.moveCenter(area.center());
    window.move(placed.topLeft());
}

namespace {

// A mnemonic letter without its accent, in capitals, as a key sequence names it.
QChar key_letter(QChar letter)
{
    // Form D splits an accented letter into its base and a combining mark, and only the base is
    // kept, so an accented small alpha gives capital Α.
    return QString(letter).normalized(QString::NormalizationForm_D).at(0).toUpper();
}

// The letter after the single '&' of a text; null when it has none.
QChar mnemonic_of(const QString& text)
{
    // Stopping one short of the end ignores a trailing '&', which has no letter after it. Only the
    // first single '&' counts.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;  // "&&" is an ampersand shown
            continue;
        }
        return key_letter(text.at(i + 1));
    }
    return QChar();
}

}  // namespace

QChar layout_twin(QChar letter)
{
    // The Greek layout over the Latin one, key by key (Q and W hold no letter of a mnemonic).
    static const QString latin = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVXYZ");
    static const QString greek = QStringLiteral("ΑΒΨΔΕΦΓΗΙΞΚΛΜΝΟΠΡΣΤΘΩΧΥΖ");
    const QChar key = key_letter(letter);
    // The two strings pair letters by position, so they must stay equal in length and in order. A
    // letter found in neither gives a null QChar.
    if (const qsizetype at = latin.indexOf(key); at >= 0)
        return greek.at(at);
    if (const qsizetype at = greek.indexOf(key); at >= 0)
        return latin.at(at);
    return QChar();
}

void add_layout_twins(QWidget& window)
{
    struct Control {
        QWidget* widget;
        QChar key;
    };
    QList<Control> controls;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (const QChar key = mnemonic_of(button->text()); !key.isNull())
            controls.push_back({button, key});
    for (QLabel* label : window.findChildren<QLabel*>())
        if (const QChar key = mnemonic_of(label->text()); !key.isNull() && label->buddy())
            controls.push_back({label, key});
    QSet<QChar> taken;
    // taken holds every control's own mnemonic, so a twin never takes a key that another control
    // already answers to. Twins made in this loop are not added to it.
    for (const Control& c : controls)
        taken.insert(c.key);
    for (const Control& c : controls) {
        const QChar twin = layout_twin(c.key);
        if (twin.isNull() || taken.contains(twin))
            continue;
        // The shortcut is a child of its control and is deleted with it. The Qt::Key is the
        // capital letter's Unicode value, which key_letter supplied.
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(twin.unicode()))), c.widget);
        shortcut->setObjectName(QStringLiteral("twin_") + QString(twin));
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, c.widget, [widget = c.widget] {
            // The control may have been hidden or disabled since the shortcut was made; the key
            // then does nothing.
            if (!widget->isVisible() || !widget->isEnabled())
                return;
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (QWidget* field = label->buddy())
                    field->setFocus(Qt::ShortcutFocusReason);
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->animateClick();
            }
        });
    }
}

}  // namespace qb
