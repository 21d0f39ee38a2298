#include "app/shop_deliveries.h"

#include "bridge/shop_exchange.h"
#include "bridge/url_encode.h"

namespace qb {
namespace {

// Entries written by earlier versions hold the plain URL.
QString url_of(const Outbox::Entry& entry)
{
    return entry.encoded ? entry.url : URLEncode(entry.url);
}

constexpr int round_ms = 100;

}  // namespace

ShopDeliveries::ShopDeliveries(ShopExchange& bridge, Outbox& outbox, AnswerOf answer_of, int window)
    : bridge_(bridge), outbox_(outbox), answer_of_(std::move(answer_of)), window_(std::max(window, 1))
{
}

ShopDeliveries::~ShopDeliveries()
{
    give_up();
}

void ShopDeliveries::add(const std::optional<Outbox::Entry>& confirmation, const QString& items_key,
                         const QList<Outbox::Entry>& figures, Told told)
{
    Order& order = orders_.emplace_back(Order{confirmation, items_key, figures, std::move(told)});
    if (confirmation && !outbox_.stalled()) {
        loads_.emplace(bridge_.start_background(url_of(*confirmation)), Load{*confirmation, &order});
    } else {
        if (confirmation && order.told)
            order.told(Outbox::Answer::Deferred);
        order.confirmation.reset();
        start_figures(order);
    }
    look();
}

void ShopDeliveries::start_figures(Order& order)
{
    order.figures_started = true;
    for (const Outbox::Entry& figure : order.figures)
        start_figure(figure, order);
}

void ShopDeliveries::start_figure(const Outbox::Entry& figure, Order& order)
{
    if (outbox_.stalled()) {
        changes_ << Outbox::Change{figure};  // not tried: it waits in the outbox
        return;
    }
    const QString& code = figure.key;
    if (figure_on_its_way_.contains(code)) {
        // Its turn comes when the item's figure on its way has been answered.
        if (const auto waiting = figure_waiting_.constFind(code); waiting != figure_waiting_.cend())
            --waiting->order->open;  // out of date: the newer figure goes instead
        figure_waiting_.insert(code, Load{figure, &order});
        ++order.open;
        return;
    }
    const PageFetcher::BackgroundLoad load = bridge_.start_background(url_of(figure));
    loads_.emplace(load, Load{figure, &order});
    figure_on_its_way_.insert(code, load);
    ++order.open;
}

void ShopDeliveries::ended(const Load& load, Outbox::Answer answer)
{
    Order& order = *load.order;
    const bool figure = load.entry.kind == Outbox::Kind::StockFigure;
    if (answer == Outbox::Answer::Delivered)
        changes_ << Outbox::Change{load.entry, true};  // and an older one waiting with it
    else if (figure && !figure_waiting_.contains(load.entry.key))
        changes_ << Outbox::Change{load.entry};  // not taken, and no newer one yet: it waits in the outbox
    if (!figure) {
        if (order.told)
            order.told(answer);
        order.confirmation.reset();
        start_figures(order);
        return;
    }
    const QString& code = load.entry.key;
    figure_on_its_way_.remove(code);
    --order.open;
    if (!figure_waiting_.contains(code))
        return;
    const Load next = figure_waiting_.take(code);
    --next.order->open;
    start_figure(next.entry, *next.order);
}

void ShopDeliveries::look()
{
    bridge_.idle_background(0);
    for (bool took = true; took;) {
        took = false;
        for (auto it = loads_.begin(); it != loads_.end();) {
            const QString url = url_of(it->second.entry);
            const std::optional<PageResult> page = bridge_.take_background(it->first, url, Outbox::kind_name(it->second.entry.kind));
            if (!page) {
                ++it;
                continue;
            }
            const Load load = it->second;
            it = loads_.erase(it);
            const Outbox::Answer answer = answer_of_(load.entry, *page);
            outbox_.count(answer);
            answering_ = answer != Outbox::Answer::TimedOut;
            ended(load, answer);
            took = true;  // what it let start may have ended already
        }
    }
    drop_done_orders();
    write_outbox();  // once for every page answered since the last look
}

void ShopDeliveries::drop_done_orders()
{
    orders_.remove_if([this](const Order& o) {
        if (o.confirmation || !o.figures_started || o.open > 0)
            return false;
        // Its figures are seen to: those not taken wait in the outbox instead of the items' record.
        if (!o.items_key.isEmpty())
            changes_ << Outbox::Change{Outbox::Entry{Outbox::Kind::ItemFigures, o.items_key, QString()}, true};
        return true;
    });
}

void ShopDeliveries::write_outbox()
{
    if (!changes_.isEmpty())
        outbox_.change(std::exchange(changes_, {}));
}

bool ShopDeliveries::wait_round(int ms)
{
    if (bridge_.giving_up())
        return false;
    bridge_.idle_background(ms);
    look();
    return true;
}

void ShopDeliveries::wait_for_room()
{
    while (static_cast<int>(orders_.size()) >= (answering_ ? window_ : 1))
        if (!wait_round(round_ms)) {
            give_up();
            return;
        }
}

void ShopDeliveries::finish()
{
    while (!orders_.empty())
        if (!wait_round(round_ms)) {
            give_up();
            return;
        }
}

void ShopDeliveries::give_up()
{
    if (orders_.empty() && loads_.empty())
        return;
    bridge_.stop_background();
    for (const auto& [load, what] : loads_) {
        bridge_.take_background(load, url_of(what.entry), Outbox::kind_name(what.entry.kind));
        if (what.entry.kind == Outbox::Kind::Confirmation && what.order->told)
            what.order->told(Outbox::Answer::Deferred);
    }
    loads_.clear();
    figure_on_its_way_.clear();
    figure_waiting_.clear();
    orders_.clear();
    // What was answered leaves the outbox; the items' records of the orders
    // still on their way stay, and the next cycle works their figures out again.
    try {
        write_outbox();
    } catch (...) {
        // Sent again by the next cycle: the shop takes a repeat as one.
    }
}

}  // namespace qb
