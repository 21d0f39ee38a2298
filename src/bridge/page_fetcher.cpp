/*
 * Default batch and background loading for PageFetcher, built only on the fetcher's own
 * start_load, idle, stop and page. Loads run one after another. A background load ends inside
 * start_background, and its result waits in background_ended_ until it is taken or dropped.
 */
#include "bridge/page_fetcher.h"

#include <algorithm>

#include <QUrl>

namespace qb {

// Only paths are compared, so a switch of scheme or host is no redirect elsewhere. Asking
// /orders.php and answered from /login.php gives "the shop redirected to /login.php", the path cut
// to 120 characters.
QString RedirectedElsewhere(const QString& url, const PageResult& page)
{
    if (page.redirected_to.isEmpty())
        return QString();
    const QUrl asked(url, QUrl::TolerantMode), answered(page.redirected_to, QUrl::TolerantMode);
    if (asked.path() == answered.path())
        return QString();
    return QStringLiteral("the shop redirected to %1").arg(answered.path().left(120));
}

std::vector<PageResult> PageFetcher::load_together(const QStringList& urls, int rounds, int round_ms,
                                                   const std::function<void()>& between_rounds)
{
    std::vector<PageResult> results;
    results.reserve(static_cast<std::size_t>(urls.size()));
    for (const QString& url : urls) {
        start_load(url);
        // Waiting ends when the load finishes, after rounds rounds, or when give_up returns true.
        // An unfinished load is stopped, and its unfinished page is still returned in its place.
        for (int round = 0; !page().finished && round < rounds && !(give_up && give_up()); ++round) {
            idle(round_ms);
            if (between_rounds)
                between_rounds();
        }
        if (!page().finished)
            stop();
        results.push_back(page());
    }
    return results;
}

PageFetcher::BackgroundLoad PageFetcher::start_background(const QString& url, int limit_ms)
{
    const int round_ms = 100;
    const BackgroundLoad load = ++next_background_;
    // The limit becomes rounds of 100 ms, at least one: 250 ms gives 2 rounds, 50 ms gives 1. Ids
    // start at 1.
    background_ended_[load] = load_together({url}, std::max(1, limit_ms / round_ms), round_ms, {}).front();
    return load;
}

void PageFetcher::idle_background(int) {}

std::optional<PageResult> PageFetcher::take_background(BackgroundLoad load)
{
    const auto ended = background_ended_.find(load);
    if (ended == background_ended_.end())
        return std::nullopt;
    PageResult page = std::move(ended->second);
    background_ended_.erase(ended);
    return page;
}

void PageFetcher::stop_background() {}  // every load here has ended already

}  // namespace qb
