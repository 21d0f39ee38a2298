#pragma once
// The connector as one object: the data module, the calculations, the exchange
// engine with its customer and product passes, the connector settings and the
// synchronisation cycle, started in the program's order from options that are
// already parsed. The tray program, the headless runner, the tests and the
// benches all start through it.
//
// Start-up has three steps, which the tray program runs at different moments
// (the settings and the exchange configuration at the main window's first
// activation, where a bad setting shows on the window): open() the data module
// and the engine, load_settings(), read_exchange_configuration(). start() runs
// them one after another.

#include <memory>

#include "app/connector_settings.h"
#include "data/data_module.h"

namespace qb {

class Calculations;
class PageFetcher;
class ShopExchange;
class SyncCycle;

class Connector {
public:
    // Makes the parts; nothing is opened yet. options.notifier is required.
    // fetcher: how pages are loaded (QtNetwork when none is given).
    explicit Connector(const StartOptions& options, std::unique_ptr<PageFetcher> fetcher = nullptr);
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // The data module's start-up (folders, log, the connection, the ERP user's
    // login) and the engine's basic options. Throws when start-up fails; where
    // the data module has shown why and asked for the end, data().end_requested() says so.
    void open();
    // The connector settings (quillbay.ini) and the ERP's default unit.
    void load_settings();
    // The exchange configuration (bridge.ini) and the display formats.
    void read_exchange_configuration();
    void start();

    // Whether any shop page is configured: an order list, changed customers or changed products.
    bool shop_configured() const;

    DataModule& data() { return *data_; }
    Calculations& calculations() { return *calc_; }
    ShopExchange& exchange() { return *exchange_; }
    ConnectorSettings& settings() { return settings_; }
    SyncCycle& cycle() { return *cycle_; }

private:
    // Destroyed in the reverse order: the cycle and the engine before the
    // calculations, the calculations before the data module.
    std::unique_ptr<DataModule> data_;
    std::unique_ptr<Calculations> calc_;
    std::unique_ptr<PageFetcher> fetcher_;
    std::unique_ptr<ShopExchange> exchange_;
    ConnectorSettings settings_;
    std::unique_ptr<SyncCycle> cycle_;
};

}  // namespace qb
