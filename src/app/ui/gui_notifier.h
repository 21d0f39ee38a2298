#pragma once
// The operator's side of the notifier: message boxes for what the layers below
// have to say, a yes/no box for their questions, and the splash window's two
// status lines while the data module starts.

#include <QStringList>

#include "data/notifier.h"

class QWidget;

namespace qb {

class Splash;

class GuiNotifier : public Notifier {
public:
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void status(const QString& text) override;
    void location(const QString& text) override;
    void process_events() override;
    // Leaves the event loop, unless ending is held.
    void end_process(int code) override;

    // The splash window while it is shown (null afterwards): its labels take the
    // status lines, and it steps aside while a box is up, which it would cover.
    void set_splash(Splash* splash) { splash_ = splash; }
    // The window the boxes belong to (null: none).
    void set_parent_window(QWidget* window) { parent_ = window; }

    // While the program starts: an end asked for is left to the start's caller
    // (the connection dialog may mend it), and the event loop stays usable.
    bool ending_held = false;

    // A test sets the answer of the next questions instead of a box asking.
    // 0: ask; 1: yes; -1: no.
    int scripted_answer = 0;
    // Tests read what the boxes said instead of clicking them away.
    bool quiet = false;
    QStringList said;

private:
    static QString box_text(const QString& text);
    // What a box shows: a text the core marked for translation (context
    // "qb::Notifier") in the windows' language, any other as it came.
    static QString shown_text(const QString& text);
    template <typename Box> auto with_splash_aside(Box box);
    QWidget* owner() const;
    Splash* splash_ = nullptr;
    QWidget* parent_ = nullptr;
};

}  // namespace qb
