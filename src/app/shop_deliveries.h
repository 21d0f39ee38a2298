#pragma once
// What the shop must hear of committed orders, on its way while the cycle
// imports the next orders: a shop far away answers each page late, and the
// database need not wait for it.
//
// Nothing is lost on the way: an order's confirmation is in the outbox before
// it leaves, and so is the record of the items whose figures it changed, which
// goes only when each figure was answered or, not taken, put in the outbox in
// its place. A program that stops, or is killed, leaves the next cycle the
// confirmation to send and the figures to work out again. Per order, the shop
// hears the same as when each page was waited for:
// - the confirmation first, then the order's stock figures;
// - an item's figure leaves only once the item's previous figure was answered
//   (a newer figure waiting its turn replaces an older one: only the latest
//   counts, as in the outbox);
// - two time-outs in a row stall the round: nothing more leaves, and what has
//   not left waits in the outbox.
// At most `window` orders are on their way at once; the cycle waits for room.
// Until the shop has answered a page of this cycle in time, and again after a
// page it let time out, only one order is on its way: a shop that does not
// answer is tried one page after another, and the stall rule keeps its bound.

#include <functional>
#include <list>
#include <map>

#include <QHash>
#include <QList>
#include <QString>

#include "app/outbox.h"
#include "bridge/page_fetcher.h"

namespace qb {

class ShopExchange;

class ShopDeliveries {
public:
    // How the shop's answer to an entry's page counts (Delivered, Failed or TimedOut).
    using AnswerOf = std::function<Outbox::Answer(const Outbox::Entry&, const PageResult&)>;
    // Told how an order's confirmation ended.
    using Told = std::function<void(Outbox::Answer)>;

    ShopDeliveries(ShopExchange& bridge, Outbox& outbox, AnswerOf answer_of, int window = 8);
    ~ShopDeliveries();
    ShopDeliveries(const ShopDeliveries&) = delete;
    ShopDeliveries& operator=(const ShopDeliveries&) = delete;

    // An order's pages: its confirmation, waiting in the outbox (none when
    // null), then its stock figures; items_key names the outbox's record of its
    // items (empty: none), taken out once the figures are seen to.
    void add(const std::optional<Outbox::Entry>& confirmation, const QString& items_key,
             const QList<Outbox::Entry>& figures, Told told);
    // Takes the loads that have ended, and starts what may start now.
    void look();
    // Waits until fewer than `window` orders are on their way.
    void wait_for_room();
    // Waits until every order's pages were answered or left in the outbox; the
    // program stopping gives up what is still on its way.
    void finish();
    // Gives up what is on its way: it stays in the outbox.
    void give_up();
    int orders_on_their_way() const { return static_cast<int>(orders_.size()); }

private:
    struct Order {
        std::optional<Outbox::Entry> confirmation;
        QString items_key;
        QList<Outbox::Entry> figures;
        Told told;
        bool figures_started = false;
        int open = 0;  // figures on their way or waiting their turn
    };
    struct Load {
        Outbox::Entry entry;
        Order* order;
    };
    void start_figures(Order& order);
    void start_figure(const Outbox::Entry& figure, Order& order);
    void ended(const Load& load, Outbox::Answer answer);
    void drop_done_orders();
    void write_outbox();
    // One round of waiting on the loads, ms at most; false when the program stops.
    bool wait_round(int ms);

    ShopExchange& bridge_;
    Outbox& outbox_;
    AnswerOf answer_of_;
    const int window_;
    bool answering_ = false;  // the shop answered the last page that ended in time
    std::list<Order> orders_;  // oldest first
    std::map<PageFetcher::BackgroundLoad, Load> loads_;
    QHash<QString, PageFetcher::BackgroundLoad> figure_on_its_way_;  // item code -> its load
    QHash<QString, Load> figure_waiting_;                            // item code -> the next figure
    // The outbox's changes in the order they happened, written together.
    QList<Outbox::Change> changes_;
};

}  // namespace qb
