#pragma once
// What the shop must hear of committed orders, on its way while the cycle
// imports the next orders: a shop far away answers each page late, and the
// database need not wait for it.
//
// Nothing is lost on the way: an order's confirmation is in the outbox before
// it leaves, and so is the record of the items whose figures it changed, which
// goes only when each figure was answered or, not taken, put in the outbox in
// its place. A program that stops, or is killed, leaves the next cycle the
// confirmation to send and the figures to work out again. Per order, the
// confirmation goes first, then the order's stock figures.
//
// Per item, the shop ends with the figure of the last committed order. A stock
// figure is absolute, so only the newest counts, and the newest is the one
// worked out last: each figure carries its place in the order of the commits.
// - A figure never replaces a newer one: when its turn comes (its order's
//   confirmation answered late, or the item's figure before it answered) and a
//   newer figure of the item is known, it does not leave.
// - One figure of an item is on its way at a time; the newest waits its turn.
// - The newest figure of an item not taken (refused, no answer in time) waits
//   in the outbox; an older one's answer leaves the outbox alone.
// - A figure that got no answer in time may still reach the shop later and
//   overwrite what came after it: once an item had one, its newest figure stays
//   in the outbox even when taken, and the next cycle sends it again.
// - Two time-outs in a row stall the round: nothing more leaves, and what has
//   not left waits in the outbox.
// So at the end of a cycle each item's last answered figure is its newest, or
// its newest waits in the outbox.
// At most `window` orders are on their way at once; the cycle waits for room.
// Until the shop has answered a page of this cycle in time, and again after a
// page it let time out, only one order is on its way: a shop that does not
// answer is tried one page after another, and the stall rule keeps its bound.

#include <functional>
#include <list>
#include <map>

#include <QHash>
#include <QList>
#include <QSet>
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
    // The program stops: what is on its way gets up to grace_ms to be answered
    // (so that a stop repeats few confirmations), nothing new leaves, and the
    // rest is given up.
    void stop(int grace_ms = stop_grace_ms);
    static constexpr int stop_grace_ms = 2000;
    // Gives up what is on its way: it stays in the outbox.
    void give_up();
    int orders_on_their_way() const { return static_cast<int>(orders_.size()); }
    // Items one of whose figures got no answer in time: their newest stays in the outbox.
    const QSet<QString>& unanswered_items() const { return unanswered_; }

private:
    // A stock figure and its place in the order of the commits.
    struct Figure {
        Outbox::Entry entry;
        qint64 sequence = 0;
    };
    struct Order {
        std::optional<Outbox::Entry> confirmation;
        QString items_key;
        QList<Figure> figures;
        Told told;
        bool figures_started = false;
        int open = 0;  // figures on their way or waiting their turn
    };
    struct Load {
        Outbox::Entry entry;
        Order* order;
        qint64 sequence = 0;  // of a figure
    };
    void start_figures(Order& order);
    void start_figure(const Figure& figure, Order& order);
    bool newest(const QString& code, qint64 sequence) const { return newest_.value(code) == sequence; }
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
    bool stopping_ = false;   // nothing new leaves
    std::list<Order> orders_;  // oldest first
    std::map<PageFetcher::BackgroundLoad, Load> loads_;
    QHash<QString, PageFetcher::BackgroundLoad> figure_on_its_way_;  // item code -> its load
    QHash<QString, Load> figure_waiting_;                            // item code -> the next figure
    qint64 sequence_ = 0;              // of the last figure added
    QHash<QString, qint64> newest_;    // item code -> its newest figure's sequence
    QSet<QString> unanswered_;         // items one of whose figures got no answer in time
    // The outbox's changes in the order they happened, written together.
    QList<Outbox::Change> changes_;
};

}  // namespace qb
