/*
 * Builds a document of 1,000 or 100,000 distinct keys and its text once, outside the timed loop,
 * so only the round trip is measured.
 */
#include "utils/KvJson.h"

#include <benchmark/benchmark.h>

// Baseline for the record benchmarks: parsing and writing a flat document.
static void BM_ParseAndDump(benchmark::State &state)
{
    Json doc = Json::object();
    for (int i = 0; i < state.range(0); ++i)
        doc["key" + std::to_string(i)] = kvjson::real(i * 0.5);
    const std::string text = kvjson::dumpCompact(doc);
    for (auto _ : state) {
        Json back = kvjson::parse(text);
        benchmark::DoNotOptimize(kvjson::dumpCompact(back));
    }
    // Counts the input text once per iteration, so the reported rate covers a parse and a dump
    // together.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseAndDump)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
