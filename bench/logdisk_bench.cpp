// The cost of one log line with a day's file that already holds 1,000 lines and
// one that holds 100,000: with write_every_line each line reaches the disk at once,
// and the cost of a line must not grow with the day's log. Prints both per-line
// costs and their ratio.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "data/logdisk.h"

namespace {

void BM_LogLine(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    qb::DiskLog log;
    log.set_application_title("quillbay bench");
    log.set_name_format(qb::DiskLog::date_name);
    log.without_header = true;
    log.write_every_line = false;
    log.active = true;
    log.prepare_file();
    for (int i = 0; i < state.range(0); ++i)
        log.write_line(QStringLiteral("ADMIN|bench|an earlier line of the day with some text %1|1").arg(i));
    log.write_every_line = true;
    log.write_line("ADMIN|bench|file written whole once|1");
    for (auto _ : state)
        log.write_line(QStringLiteral("ADMIN|TSync|order 10234 imported as document 5512|4410"));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LogLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Prints the ratio of the two per-line costs after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            per_line_.push_back(run.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (per_line_.size() == 2)
            std::printf("per-line cost ratio, 100,000 / 1,000 lines already in the file: %.2f (goal: below 1.5)\n",
                        per_line_[1] / per_line_[0]);
    }

private:
    std::vector<double> per_line_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
