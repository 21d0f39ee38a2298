#include "test_shop.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace qb::test_shop {
namespace fs = std::filesystem;
namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Reads the whole file as bytes. It returns false when the file cannot be opened, leaving out
// untouched.
bool read_file(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Chooses the type by extension, ignoring case: .html, .htm and .php give text/html, and anything
// else, including no extension, gives text/plain.
std::string default_type(const fs::path& file)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".html" || ext == ".htm" || ext == ".php" ? "text/html" : "text/plain";
}

std::string html_escape(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Keeps letters, digits and - _ . ~ as they are and writes every other byte as %XX in upper-case
// hex. A space becomes %20, and each byte of a UTF-8 character is encoded on its own.
std::string percent_encode(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A path inside the root; empty when the request tries to leave it.
fs::path inside(const fs::path& root, const std::string& relative)
{
    // relative_path drops any leading root, so an absolute request path is joined below root.
    // Lexical normalisation folds away ".." before the check.
    const fs::path joined = (root / fs::path(relative).relative_path()).lexically_normal();
    const fs::path normal_root = root.lexically_normal();
    // The result stays inside only when the normal root is a prefix of the joined path, component
    // by component. For example, root /r with "../x" normalises to /x, whose second component
    // differs, so the result is empty.
    const auto [end, _] = std::mismatch(normal_root.begin(), normal_root.end(), joined.begin(), joined.end());
    return end == normal_root.end() ? joined : fs::path();
}

}  // namespace

// A missing or unreadable file gives no rules. Each line is a target followed by key=value
// settings, and lines with no words are skipped. A setting without '=' or with an unknown key
// throws an error that names the file and line number.
std::vector<ShopRule> ReadShopRules(const fs::path& file)
{
    std::vector<ShopRule> rules;
    std::ifstream in(file);
    if (!in)
        return rules;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // '#' starts a comment only at the line start or after a space, so a target such as
        // /page#part stays whole.
        if (const auto hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' '))
            line.erase(hash);
        std::istringstream words(line);
        ShopRule rule;
        if (!(words >> rule.target))
            continue;
        std::string setting;
        while (words >> setting) {
            const auto eq = setting.find('=');
            if (eq == std::string::npos)
                throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": no '=' in " + setting);
            const std::string key = setting.substr(0, eq);
            const std::string value = setting.substr(eq + 1);
            // status and delay go through std::stoi, which throws on a value that is not a number.
            // handle answers that like any other parse error, with a 500.
            if (key == "file") rule.file = value;
            else if (key == "type") rule.type = value;
            else if (key == "status") rule.status = std::stoi(value);
            else if (key == "delay") rule.delay_ms = std::stoi(value);
            else if (key == "orders") rule.orders = value;
            else if (key == "listing") rule.listing = value;
            else if (key == "confirm") rule.confirm = value;
            else if (key == "location") rule.location = value;
            else if (key == "pageend") rule.pageend = value;
            else if (key == "reset") rule.reset = value == "1";
            else
                throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": unknown setting " + key);
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// root_ is made absolute and resolved through its existing part, so inside() compares requests
// against one settled prefix.
TestShop::TestShop(const fs::path& root, fs::path request_log)
    : root_(fs::weakly_canonical(fs::absolute(root))), request_log_(std::move(request_log)),
      server_(std::make_unique<httplib::Server>())
{
    // Headers and body go out in separate writes; without TCP_NODELAY the second
    // waits for the client's delayed acknowledgement, about 40 ms a page.
    server_->set_tcp_nodelay(true);
    // A web server answers many connections at once; a connection kept alive
    // holds one of these threads while it waits for its next request.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Every GET, whatever its path, goes to handle() on one of the pool's threads.
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
}

TestShop::~TestShop()
{
    stop();
}

int TestShop::bind(int port)
{
    // Port 0 lets the system pick a free port and returns what bind_to_any_port gives. A chosen
    // port is returned on success and -1 on failure, and main treats any result not above 0 as
    // failure.
    if (port == 0)
        return server_->bind_to_any_port("127.0.0.1");
    return server_->bind_to_port("127.0.0.1", port) ? port : -1;
}

void TestShop::serve()
{
    server_->listen_after_bind();
}

void TestShop::stop()
{
    if (server_)
        server_->stop();
}

void TestShop::log_request(const std::string& target)
{
    // The lock keeps lines from concurrent handlers apart. The file is opened and closed for each
    // request, so the line is written before the answer goes out.
    std::lock_guard<std::mutex> lock(mutex_);
    std::ofstream out(request_log_, std::ios::app | std::ios::binary);
    out << target << '\n';
}

// Returns the first matching rule in file order. A target with a star matches by the text before
// and after its first star. Otherwise it must equal the full request target, or, when the rule has
// no '?', the bare path, so /lines.php also answers /lines.php?id=7.
const ShopRule* FindShopRule(const std::vector<ShopRule>& rules, const std::string& path, const std::string& target)
{
    for (const ShopRule& rule : rules) {
        if (const std::size_t star = rule.target.find('*'); star != std::string::npos) {
            // What comes before the star begins the target, what follows it ends it.
            const std::string prefix = rule.target.substr(0, star), suffix = rule.target.substr(star + 1);
            // The size check keeps prefix and suffix from overlapping. With rule "/a*a" and target
            // "/a", both compares succeed, but 2 is less than 3, so there is no match.
            if (target.size() >= prefix.size() + suffix.size() && target.compare(0, prefix.size(), prefix) == 0
                && ends_with(target, suffix))
                return &rule;
        } else if (rule.target == target || (rule.target.find('?') == std::string::npos && rule.target == path)) {
            return &rule;
        }
    }
    return nullptr;
}

// Drops each record whose id, the trimmed text before its first ';', has been confirmed. Records
// with an empty id are always kept.
std::string TestShop::filtered_orders(const std::string& content) const
{
    // Records end at a line break or at "<br>"; each keeps its own separator.
    std::string out;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = start;
        std::size_t sep = 0;
        while (end < content.size()) {
            if (content[end] == '\n') { sep = 1; break; }
            if (content.compare(end, 2, "\r\n") == 0) { sep = 2; break; }
            if (content.compare(end, 4, "<br>") == 0 || content.compare(end, 4, "<BR>") == 0) { sep = 4; break; }
            ++end;
        }
        const std::string record = content.substr(start, end - start);
        const std::string id = trim(record.substr(0, record.find(';')));
        // The lock is taken per record, so a confirm that arrives mid-scan affects only the
        // records after it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (id.empty() || !confirmed_.count(id))
            out += content.substr(start, end - start + sep);
        // For example, "7;a\r\n8;b" with 8 confirmed gives "7;a\r\n". The last record has no
        // separator, so sep is 0 and start reaches the end.
        start = end + sep;
    }
    return out;
}

// Lists only regular files, sorted by name, and leaves out any whose name is confirmed. Link
// targets are percent-encoded and shown names HTML-escaped.
std::string TestShop::listing(const std::string& url_path, const fs::path& folder) const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string html = "<html><head><title>Index of " + html_escape(url_path) + "</title></head>\n<body>\n<h1>Index of "
                       + html_escape(url_path) + "</h1>\n<ul><li><a href=\"../\"> Parent Directory</a></li>\n";
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& name : names)
        if (!confirmed_.count(name))
            html += "<li><a href=\"" + percent_encode(name) + "\"> " + html_escape(name) + "</a></li>\n";
    html += "</ul>\n</body></html>\n";
    return html;
}

// The order of steps matters: log, reread the rules, delay, then reset before confirm. A rule
// carrying both clears the set and then adds the new id.
void TestShop::handle(const httplib::Request& request, httplib::Response& response)
{
    log_request(request.target);
    // Read for every request, so that a test can change the shop between two loads.
    std::vector<ShopRule> rules;
    try {
        rules = ReadShopRules(root_ / "shop.conf");
    } catch (const std::exception& e) {
        response.status = 500;
        response.set_content(e.what(), "text/plain");
        return;
    }
    const ShopRule* rule = FindShopRule(rules, request.path, request.target);
    const ShopRule none;
    // With no matching rule, the default-constructed rule none applies, so the request is served
    // from the file or folder at its own path.
    const ShopRule& r = rule ? *rule : none;
    if (r.delay_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(r.delay_ms));

    if (r.reset) {
        std::lock_guard<std::mutex> lock(mutex_);
        confirmed_.clear();
    }
    if (!r.confirm.empty()) {
        const std::string id = request.get_param_value(r.confirm.c_str());
        if (!id.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            confirmed_.insert(id);
        }
    }

    std::string body;
    std::string type = r.type;
    bool found = false;
    // An orders file is filtered even when it is missing. found then stays false and the answer
    // becomes 404.
    if (!r.orders.empty()) {
        const fs::path file = inside(root_, r.orders);
        found = !file.empty() && read_file(file, body);
        body = filtered_orders(body);
        if (type.empty())
            type = default_type(file);
    } else if (!r.listing.empty()) {
        const fs::path folder = inside(root_, r.listing);
        found = !folder.empty() && fs::is_directory(folder);
        if (found)
            body = listing(request.path, folder);
        if (type.empty())
            type = "text/html";
    } else if (r.confirm.empty() && !r.reset) {
        const fs::path file = inside(root_, r.file.empty() ? request.path : r.file);
        if (!file.empty() && fs::is_directory(file)) {
            found = true;
            body = listing(request.path, file);
            if (type.empty())
                type = "text/html";
        } else if (!file.empty()) {
            found = read_file(file, body);
            if (type.empty())
                type = default_type(file);
        }
    } else {
        // A confirm or reset rule without orders or listing answers "OK" in plain text.
        found = true;
        body = "OK";
        if (type.empty())
            type = "text/plain";
    }

    // A forced status wins even when nothing was found, so status=500 sends whatever body was read
    // with that code.
    if (r.status != 0) {
        response.status = r.status;
    } else if (!found) {
        response.status = 404;
        body = "not found: " + request.path;
        type = "text/plain";
    }
    // An empty error body gets a short text, e.g. status=503 on a confirm rule gives "error 503".
    if (body.empty() && response.status >= 400)
        body = "error " + std::to_string(response.status);
    // pageend adds its text as a closing line, after a CRLF when the body does not already end in
    // a line break. Body "abc" with pageend END gives "abc\r\nEND\r\n".
    if (!r.pageend.empty()) {
        if (!body.empty() && !ends_with(body, "\n"))
            body += "\r\n";
        body += r.pageend + "\r\n";
    }
    if (!r.location.empty())
        response.set_header("Location", r.location);
    response.set_content(body, type.empty() ? "text/plain" : type.c_str());
}

}  // namespace qb::test_shop
