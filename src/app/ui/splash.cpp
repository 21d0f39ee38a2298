/*
 * Builds a fixed 400×300 splash from a sunken frame holding a scaled picture and two centred text
 * lines, then places it in the middle of the primary screen. The two labels are public members so
 * that start-up code can rewrite them while it blocks. show_drawn pumps events itself until the
 * window system reports the window exposed, so it must be called before that blocking work begins.
 */
#include "app/ui/splash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace qb {

Splash::Splash()
{
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QStringLiteral("quillbay splash"));  // not shown; lets X tools find it
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(400, 300);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setCursor(Qt::BusyCursor);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel covers the whole fixed window size.
    panel->setGeometry(0, 0, 400, 300);

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture is scaled to fit 160×160 with its aspect ratio kept, using smooth filtering.
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/quillbay-256.png")).scaled(160, 160, Qt::KeepAspectRatio,
                                                                                 Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(0, 40, 400, 180);

    auto label = [&](const char* name, const QString& text, int top) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // (400 - 393) / 2 = 3 centres each 393-wide label; 16-pixel rows at 236 and 252 stack the
        // two lines with no gap.
        l->setGeometry((400 - 393) / 2, top, 393, 16);
        return l;
    };
    location_label = label("Label3", tr("Παρακαλώ περιμένετε"), 236);
    step_label = label("Label2", tr("Αναμονή για άνοιγμα βάσης δεδομένων"), 252);

    // With no primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void Splash::show_drawn()
{
    show();
    // The window system says when the window is on the screen; one that never
    // does is not waited for longer than a second.
    QElapsedTimer waited;
    waited.start();
    // windowHandle is checked first because it can be null before the native window exists; with 5
    // ms sleeps the loop runs about 200 times at most.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 1000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    // repaint draws at once, so the labels appear even when exposure was never reported within the
    // second.
    repaint();
    QApplication::processEvents();
}

}  // namespace qb
