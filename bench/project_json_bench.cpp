/*
 * Times the JSON round trip of a large generated project, as a whole and in stages, so that a
 * slower snapshot can be traced to building the tree, writing the text or hashing it. Each
 * benchmark prepares its own input before the timed loop and shares no state with the others, so
 * they can run alone or in any order.
 */
#include "composer/models/ComposerJson.h"
#include "utils/KvIds.h"

#include <benchmark/benchmark.h>

#include "BenchProject.h"

// The cost of one undo snapshot of a large project (write, dump, MD5) and of
// reading it back: 100 pages with layouts and 1,000 elements.
namespace {

void BM_ProjectSnapshot(benchmark::State &state)
{
    const ProjectComposerModel project = makeProject(100, 1000);
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray text = kvjson::dumpBytes(project.toJson());
        benchmark::DoNotOptimize(KvIds::md5Hex(text));
        bytes = size_t(text.size());
    }
    // A plain value, not a rate: the length of the last round's text.
    state.counters["json_bytes"] = double(bytes);
}
BENCHMARK(BM_ProjectSnapshot)->Unit(benchmark::kMillisecond);

// The same snapshot through the reusable buffer: identical text and MD5.
void BM_ProjectSnapshotReusedBuffer(benchmark::State &state)
{
    const ProjectComposerModel project = makeProject(100, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvjson::md5OfCompactText(project.toJson()));
}
BENCHMARK(BM_ProjectSnapshotReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_ProjectToJsonOnly(benchmark::State &state)
{
    const ProjectComposerModel project = makeProject(100, 1000);
    // The temporary tree is also destroyed inside the loop, so the time covers freeing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(project.toJson().size());
}
BENCHMARK(BM_ProjectToJsonOnly)->Unit(benchmark::kMillisecond);

void BM_ProjectDumpOnly(benchmark::State &state)
{
    const Json json = makeProject(100, 1000).toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvjson::dumpBytes(json).size());
}
BENCHMARK(BM_ProjectDumpOnly)->Unit(benchmark::kMillisecond);

void BM_ProjectDumpReusedBufferOnly(benchmark::State &state)
{
    const Json json = makeProject(100, 1000).toJson();
    // Declared outside the loop so that later rounds can reuse the memory it already holds.
    std::string text;
    for (auto _ : state) {
        kvjson::dumpCompactInto(json, text);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_ProjectDumpReusedBufferOnly)->Unit(benchmark::kMillisecond);

void BM_ProjectReadBack(benchmark::State &state)
{
    const QByteArray text = kvjson::dumpBytes(makeProject(100, 1000).toJson());
    for (auto _ : state) {
        // Parsing, building the model and destroying it at the end of the round are all timed.
        const ProjectComposerModel back = ProjectComposerModel::fromJson(kvjson::parse(text));
        benchmark::DoNotOptimize(back.listPagesComposer->size());
    }
}
BENCHMARK(BM_ProjectReadBack)->Unit(benchmark::kMillisecond);

void BM_ProjectClone(benchmark::State &state)
{
    const ProjectComposerModel project = makeProject(100, 1000);
    // The clone dies with this statement, so its destruction counts too.
    for (auto _ : state)
        benchmark::DoNotOptimize(project.clone().listPagesComposer->size());
}
BENCHMARK(BM_ProjectClone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
