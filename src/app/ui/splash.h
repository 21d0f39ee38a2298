#pragma once
// The window shown while the data module opens the database: white, borderless,
// centred, a busy cursor, our picture, and two status lines that the data
// module's start-up writes (the database location and the step in hand).

#include <QCoreApplication>
#include <QWidget>

class QLabel;

namespace qb {

class Splash : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(qb::Splash)

public:
    Splash();
    // Shows the splash and returns once it is on the screen, drawn: the start-up
    // that follows holds the event loop, and an undrawn window stays blank.
    void show_drawn();
    QLabel* location_label = nullptr;  // "Παρακαλώ περιμένετε", then the database location
    QLabel* step_label = nullptr;  // the start-up step in hand
};

}  // namespace qb
