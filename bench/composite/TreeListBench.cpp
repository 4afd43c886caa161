// A tree list of 100,000 items: inserting them, sorting the children of a
// group by a column through the column-text callback (10,000 and 100,000
// items, for the growth), and one full repaint of a 1920x1080 control
// showing them with two text columns, next to a plain std::sort of the same
// sort keys and a memcpy of a full-HD frame; then the two sorts side by
// side, as a ratio and a growth exponent.
#include "gui/composite/TreeItemTree.h"
#include "gui/composite/TreeListCtrl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 100000;

// A pseudo-random order of the values, the same every run.
std::vector<DWORD_PTR> Values(size_t count = kItems)
{
    std::vector<DWORD_PTR> values(count);
    uint32_t state = 12345;
    for (auto& v : values) {
        state = state * 1664525u + 1013904223u;
        v = (state >> 8) % 1000000 + 1;
    }
    return values;
}

void ColumnText(DWORD_PTR data, char* buffer, int size, const char*, UINT*)
{
    std::snprintf(buffer, static_cast<size_t>(size), "clip %07lu.mp4", static_cast<unsigned long>(data));
}

void BM_TreeListInsert(benchmark::State& state)
{
    const auto values = Values();
    for (auto _ : state) {
        CZQTreeItemTree tree;
        for (DWORD_PTR v : values)
            tree.InsertDataItem(v, nullptr, TLI_LAST);
        benchmark::DoNotOptimize(tree.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TreeListInsert)->Unit(benchmark::kMillisecond);

// A group of items under one parent, sorted by column 1 through the
// column-text callback.
struct ColumnSortedTree {
    explicit ColumnSortedTree(size_t count)
    {
        tree.SetTextCallback(&ColumnText);
        HTLITEM group = tree.InsertTextItem("group", nullptr, nullptr);
        for (DWORD_PTR v : Values(count))
            tree.InsertDataItem(v, group, TLI_LAST);
    }
    void Sort()
    {
        tree.SortChildrenByColumn(nullptr, 1, ascending, false);
        ascending = !ascending;
    }
    CZQTreeItemTree tree;
    bool ascending = true;
};

// The reference: the sort keys (the column texts folded to lower case) made
// once and sorted with std::sort.
struct StdSortedKeys {
    explicit StdSortedKeys(size_t count)
    {
        for (DWORD_PTR v : Values(count)) {
            char buffer[64];
            ColumnText(v, buffer, sizeof buffer, "1", nullptr);
            for (char* c = buffer; *c; ++c)
                *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            keys.emplace_back(buffer);
        }
    }
    void Sort()
    {
        std::sort(keys.begin(), keys.end(),
                  [this](const std::string& a, const std::string& b) { return ascending ? a < b : b < a; });
        ascending = !ascending;
    }
    std::vector<std::string> keys;
    bool ascending = true;
};

template <class Sorted>
void BM_Sort(benchmark::State& state)
{
    Sorted sorted(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        sorted.Sort();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sort<ColumnSortedTree>)
    ->Name("BM_TreeListSortByColumn")
    ->Arg(10000)
    ->Arg(kItems)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort<StdSortedKeys>)->Name("BM_StdSortOfTheKeys")->Arg(10000)->Arg(kItems)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Sorted>
double SortSeconds(Sorted& sorted)
{
    const double t0 = ThreadSeconds();
    sorted.Sort();
    return ThreadSeconds() - t0;
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The two sorts of 100,000 items and the tree list's of 10,000 in
// interleaved rounds, so that a load beside the run weighs on each alike:
// the medians' ratio to std::sort and the growth exponent of the tree
// list's sort from 10,000 to 100,000 items.
void BM_TreeListSortAgainstStdSort(benchmark::State& state)
{
    ColumnSortedTree small(10000), large(kItems);
    StdSortedKeys reference(kItems);
    std::vector<double> smallSeconds, largeSeconds, referenceSeconds, ratios;
    for (auto _ : state)
        for (int round = 0; round < 9; ++round) {
            smallSeconds.push_back(SortSeconds(small));
            const double tree = SortSeconds(large);
            largeSeconds.push_back(tree);
            referenceSeconds.push_back(SortSeconds(reference));
            ratios.push_back(tree / referenceSeconds.back());
        }
    state.counters["tree_ms"] = Median(largeSeconds) * 1000.0;
    state.counters["std_sort_ms"] = Median(referenceSeconds) * 1000.0;
    state.counters["x_std_sort"] = Median(ratios);
    state.counters["x_limit"] = 1.5;
    state.counters["growth_exponent"] = std::log10(Median(largeSeconds) / Median(smallSeconds));
    state.counters["exponent_limit"] = 1.15;
}
BENCHMARK(BM_TreeListSortAgainstStdSort)->Iterations(3)->Unit(benchmark::kMillisecond);

// The control lays its items out once; each round invalidates the whole
// window and paints it (rows, column texts from the callback, the header).
void BM_TreeListRepaint(benchmark::State& state)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "TreeListBenchParent";
    RegisterClass(&wc);
    CWnd parent;
    parent.CreateEx(0, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr);
    CZQTreeListBase* list = CreateZQTreeListCtrl(&parent, RECT{0, 0, 1920, 1080}, nullptr, nullptr, 1, 0, 0, 0);
    list->SetStyle(TLS_DEFAULT | TLS_STANDARD_SCROLLBARS);
    list->SetTextCallback(&ColumnText);
    list->InsertColumn(1, 1);
    list->InsertColumn(2, 2);
    list->InsertColumn(3, 3);
    for (DWORD_PTR v : Values())
        list->InsertItem("clip", v, TLI_ROOT, TLI_LAST);
    list->UpdateWindow();
    for (auto _ : state) {
        list->Invalidate(FALSE);
        list->UpdateWindow();
    }
    DestroyZQTreeListCtrl(list);
    parent.DestroyWindow();
}
BENCHMARK(BM_TreeListRepaint)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state)
{
    std::vector<uint32_t> from(1920 * 1080, 0x336699), to(1920 * 1080);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
