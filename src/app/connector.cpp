/*
 * Builds the connector's parts and starts them in order. open() starts the data module, hands the
 * page fetcher to a new exchange engine, attaches the shop passes and builds the cycle over them.
 * The settings and the exchange configuration follow, and start() runs all three steps.
 */
#include "app/connector.h"

#include "app/sync_cycle.h"
#include "bridge/page_fetcher.h"
#include "bridge/shop_exchange.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/text_tools.h"

namespace qb {

Connector::Connector(const StartOptions& options, std::unique_ptr<PageFetcher> fetcher)
    : data_(std::make_unique<DataModule>(options)),
      // The calculations' handlers are in place before any row is read.
      calc_(std::make_unique<Calculations>(*data_)), fetcher_(std::move(fetcher))
{
}

Connector::~Connector() = default;

void Connector::open()
{
    data_->start();
    // The fetcher is moved out here, so fetcher_ is empty from now on and the exchange owns it.
    exchange_ = std::make_unique<ShopExchange>(*data_, std::move(fetcher_));
    attach_shop_passes(*exchange_, *data_, *calc_);
    cycle_ = std::make_unique<SyncCycle>(*data_, *exchange_, *calc_, settings_);
}

void Connector::load_settings()
{
    settings_.load(*data_);
}

void Connector::read_exchange_configuration()
{
    exchange_->read_configuration();
}

void Connector::start()
{
    open();
    load_settings();
    read_exchange_configuration();
}

bool Connector::shop_configured() const
{
    // Needs open() first, because exchange_ is null until then.
    const BridgeConfig& shop = exchange_->config();
    return !IsBlank(shop.orderlist) || !IsBlank(shop.modifiedcustomers) || !IsBlank(shop.modifiedproducts);
}

}  // namespace qb
