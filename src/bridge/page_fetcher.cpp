#include "bridge/page_fetcher.h"

namespace qb {

std::vector<PageResult> PageFetcher::load_together(const QStringList& urls, int rounds, int round_ms,
                                                   const std::function<void()>& between_rounds)
{
    std::vector<PageResult> results;
    results.reserve(static_cast<std::size_t>(urls.size()));
    for (const QString& url : urls) {
        start_load(url);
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

}  // namespace qb
