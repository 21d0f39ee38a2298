#include "app/shop_deliveries.h"

#include <QElapsedTimer>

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
    // An order's figures were worked out together: one place in the sequence
    // (an item on several lines sends its figure once a line, each the newest).
    ++sequence_;
    QList<Figure> numbered;
    for (const Outbox::Entry& figure : figures) {
        numbered.append({figure, sequence_});
        newest_.insert(figure.key, sequence_);
    }
    Order& order = orders_.emplace_back(Order{confirmation, items_key, numbered, std::move(told)});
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
    for (const Figure& figure : order.figures)
        start_figure(figure, order);
}

void ShopDeliveries::start_figure(const Figure& figure, Order& order)
{
    const QString& code = figure.entry.key;
    if (!newest(code, figure.sequence))
        return;  // out of date: the item's newer figure goes instead
    if (outbox_.stalled()) {
        changes_ << Outbox::Change{figure.entry};  // not tried: it waits in the outbox
        return;
    }
    if (figure_on_its_way_.contains(code)) {
        // Its turn comes when the item's figure on its way has been answered.
        if (const auto waiting = figure_waiting_.constFind(code); waiting != figure_waiting_.cend())
            --waiting->order->open;  // out of date: this one goes instead
        figure_waiting_.insert(code, Load{figure.entry, &order, figure.sequence});
        ++order.open;
        return;
    }
    const PageFetcher::BackgroundLoad load = bridge_.start_background(url_of(figure.entry));
    loads_.emplace(load, Load{figure.entry, &order, figure.sequence});
    figure_on_its_way_.insert(code, load);
    ++order.open;
}

void ShopDeliveries::ended(const Load& load, Outbox::Answer answer)
{
    Order& order = *load.order;
    if (load.entry.kind != Outbox::Kind::StockFigure) {
        if (answer == Outbox::Answer::Delivered)
            changes_ << Outbox::Change{load.entry, true};
        if (order.told)
            order.told(answer);
        order.confirmation.reset();
        if (!stopping_)
            start_figures(order);  // else its record of items stays, and the next run sends them
        return;
    }
    const QString& code = load.entry.key;
    if (answer == Outbox::Answer::TimedOut)
        unanswered_.insert(code);  // the shop may still apply it, over what follows
    // Only the item's newest figure decides what the outbox holds for it.
    if (newest(code, load.sequence))
        changes_ << Outbox::Change{load.entry, answer == Outbox::Answer::Delivered && !unanswered_.contains(code)};
    figure_on_its_way_.remove(code);
    --order.open;
    if (stopping_ || !figure_waiting_.contains(code))
        return;
    const Load next = figure_waiting_.take(code);
    --next.order->open;
    start_figure(Figure{next.entry, next.sequence}, *next.order);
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
            stop();
            return;
        }
}

void ShopDeliveries::finish()
{
    while (!orders_.empty())
        if (!wait_round(round_ms)) {
            stop();
            return;
        }
}

void ShopDeliveries::stop(int grace_ms)
{
    stopping_ = true;
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = grace_ms; !loads_.empty() && left > 0; left = grace_ms - clock.elapsed()) {
        bridge_.idle_background(static_cast<int>(std::min<qint64>(round_ms, left)));
        look();
    }
    give_up();
    stopping_ = false;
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
    newest_.clear();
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
