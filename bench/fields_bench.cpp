// Cutting a shop page into fields: every field of every record read with
// ExtractField, as the customer, product and order passes do. Prints records per
// second for a 100,000-record page of 17 fields, beside a floor measured in the
// same run: one split of each record into all its fields at once.

#include <benchmark/benchmark.h>

#include <QStringList>

#include "common/text_tools.h"

namespace {

constexpr int record_count = 100000;
constexpr int field_count = 17;

const QStringList& page()
{
    static const QStringList lines = [] {
        QStringList out;
        out.reserve(record_count);
        for (int r = 0; r < record_count; ++r) {
            QStringList fields;
            for (int f = 1; f <= field_count; ++f)
                fields << QStringLiteral("Πεδίο %1 εγγραφής %2").arg(f).arg(r);
            out << fields.join(';');
        }
        return out;
    }();
    return lines;
}

void BM_ExtractEveryField(benchmark::State& state)
{
    const QStringList& lines = page();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& line : lines)
            for (int f = 1; f <= field_count; ++f)
                total += qb::ExtractField(line, f, ';').size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["records/s"] = benchmark::Counter(double(record_count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SplitFloor(benchmark::State& state)
{
    const QStringList& lines = page();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& line : lines)
            for (const QString& field : line.split(';'))
                total += field.size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["records/s"] = benchmark::Counter(double(record_count), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ExtractEveryField)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SplitFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
