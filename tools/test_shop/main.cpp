// quillbay-test-shop: a web shop on loopback for tests and for trying a
// configuration. See test_shop.h for the scenario folder and shop.conf.
//
//   quillbay-test-shop --root DIR [--port N] [--log FILE]
//
// Prints "listening on http://127.0.0.1:PORT/" once it accepts requests; port 0
// (the default) takes a free one. Requests are logged to FILE, by default
// DIR/requests.log. Stop it with Ctrl+C.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_shop.h"

namespace {

void usage()
{
    std::fputs(
        "usage: quillbay-test-shop --root DIR [--port N] [--log FILE]\n"
        "Serves the scenario folder DIR on 127.0.0.1 (port 0: any free port).\n"
        "DIR/shop.conf gives pages their type, delays or fails URLs and confirms orders:\n"
        "  /orders.php orders=orders.txt type=text/plain;charset=utf-8\n"
        "  /lines.php?id=1001 file=lines_1001.html type=text/html;charset=windows-1253\n"
        "  /slow.php delay=30000\n"
        "  /broken.php status=500\n"
        "  /confirm.php confirm=id\n"
        "  /reset.php reset=1\n"
        "A folder (GET /orders/) is answered with a listing of its files.\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path root;
    std::filesystem::path log;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--root" && has_value) {
            root = argv[++i];
        } else if (a == "--port" && has_value) {
            port = std::atoi(argv[++i]);
        } else if (a == "--log" && has_value) {
            log = argv[++i];
        } else {
            usage();
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    if (root.empty() || !std::filesystem::is_directory(root)) {
        usage();
        return 2;
    }
    if (log.empty())
        log = root / "requests.log";
    qb::test_shop::TestShop shop(root, log);
    const int bound = shop.bind(port);
    if (bound <= 0) {
        std::fprintf(stderr, "quillbay-test-shop: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%d/\n", bound);
    std::fflush(stdout);
    shop.serve();
    return 0;
}
