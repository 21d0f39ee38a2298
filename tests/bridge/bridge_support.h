#pragma once
// What the engine tests share: a data module of their own over a program
// folder with a copy of the demo database (support/program_folder.h), and a
// view that records what the engine showed.

#include <QStringList>

#include "bridge/shop_exchange.h"
#include "data/data_module.h"
#include "support/scripted_notifier.h"

namespace qb::test {

// The data module of the running test, started on its first use in the test
// and closed when the test ends, so no test sees what another left. Its
// datasets show the calculations layer's display fields (a customer's display
// name: company name, else first name and surname).
DataModule& test_dbs();
// Log lines written since the mark.
qsizetype log_mark();
QStringList log_lines_since(qsizetype mark);

class RecordingView : public ExchangeView {
public:
    int events = 0;
    QStringList captions;
    void show_wait(const QString& caption, int, int) override { captions << caption; }
    void process_events() override
    {
        ++events;
        ExchangeView::process_events();
    }
};

}  // namespace qb::test
