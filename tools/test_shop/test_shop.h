#pragma once
// A web shop for tests and demos, on loopback only. It serves a scenario folder:
// every file at its path (GET /orders.php -> <root>/orders.php), a generated
// listing for a folder, and the rules of <root>/shop.conf, which give pages
// their content type and charset, delay or fail chosen URLs, and make the shop
// stateful: a confirmation URL removes its order from later order lists. Every
// request target (path and query as sent) is appended to the request log.
//
// shop.conf, one rule per line ("#" starts a comment):
//   <path>[?<query>] <setting>=<value> ...
// A rule matches the request's path and query exactly, or its path alone when
// it has no query; a rule with a "*" matches every target that starts with
// what precedes it and ends with what follows it. The first matching rule in the file wins. Settings (values
// without blanks):
//   file=NAME        serve <root>/NAME
//   type=TYPE        the Content-Type, e.g. text/html;charset=windows-1253
//   status=CODE      answer with this HTTP status
//   delay=MS         wait this long before answering
//   orders=NAME      <root>/NAME without the records of confirmed orders
//                    (records are lines or "<br>"-separated; field 1 is the order id)
//   listing=DIR      a listing of the files in <root>/DIR, confirmed ones left out
//   confirm=PARAM    confirms the order (or order file) that query parameter PARAM names
//   location=URL     a Location header (with status=302: a redirect; to itself: a loop)
//   pageend=TEXT     TEXT as the page's last line, as a shop that marks where its pages end
//   reset=1          forgets every confirmation
// Without a rule a file is served as text/html (".html", ".htm", ".php") or
// text/plain, with no charset; a folder gets a listing.

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qb::test_shop {

struct ShopRule {
    std::string target;   // path[?query], a "*" matching any middle
    std::string file;
    std::string type;
    int status = 0;
    int delay_ms = 0;
    std::string orders;
    std::string listing;
    std::string confirm;
    std::string location;
    std::string pageend;
    bool reset = false;
};

// Reads shop.conf; throws std::runtime_error naming the line it cannot read.
std::vector<ShopRule> ReadShopRules(const std::filesystem::path& file);
// The first rule for a request; nullptr when none matches.
const ShopRule* FindShopRule(const std::vector<ShopRule>& rules, const std::string& path, const std::string& target);

class TestShop {
public:
    TestShop(const std::filesystem::path& root, std::filesystem::path request_log);
    ~TestShop();
    TestShop(const TestShop&) = delete;
    TestShop& operator=(const TestShop&) = delete;

    // Binds 127.0.0.1:port (0: any free port); returns the port, or -1.
    int bind(int port);
    // Serves until stop(); call after bind().
    void serve();
    void stop();

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    std::string filtered_orders(const std::string& content) const;
    std::string listing(const std::string& url_path, const std::filesystem::path& folder) const;
    void log_request(const std::string& target);

    std::filesystem::path root_;
    std::filesystem::path request_log_;
    std::unique_ptr<httplib::Server> server_;
    mutable std::mutex mutex_;           // guards confirmed_ and the request log
    std::set<std::string> confirmed_;
};

}  // namespace qb::test_shop
