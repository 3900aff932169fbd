// Throughput of the bounded mpsc channel with one producer and one consumer.
#include "base/async/mpsc.h"
#include "base/async/runtime.h"
#include "base/async/task.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <thread>

namespace {

constexpr std::int64_t items_per_run = 200'000;

asio::awaitable<void> produce(base::mpsc::Sender<std::uint64_t> tx, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i)
        (void)co_await tx.send(static_cast<std::uint64_t>(i));
}

asio::awaitable<std::uint64_t> consume(base::mpsc::Receiver<std::uint64_t> rx) {
    std::uint64_t sum = 0;
    while (auto item = co_await rx.recv())
        sum += *item;
    co_return sum;
}

// Both ends are tasks on one runtime thread: awaited send against awaited recv.
void BM_ChannelTaskToTask(benchmark::State& state) {
    const auto capacity = static_cast<std::size_t>(state.range(0));
    // One runtime for the whole run: its start-up is not channel work.
    base::Runtime rt;
    for (auto _ : state) {
        auto [tx, rx] = base::mpsc::channel<std::uint64_t>(capacity);
        base::spawn(rt.executor(), produce(std::move(tx), items_per_run)).detach();
        auto sum = rt.block_on(consume(std::move(rx)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * items_per_run);
}
BENCHMARK(BM_ChannelTaskToTask)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain thread try-sends (spinning on Full) while a task on the runtime
// receives: the shape of a USB event thread feeding the device layer.
void BM_ChannelThreadToTask(benchmark::State& state) {
    const auto capacity = static_cast<std::size_t>(state.range(0));
    // One runtime for the whole run: its start-up is not channel work.
    base::Runtime rt;
    for (auto _ : state) {
        auto [tx, rx] = base::mpsc::channel<std::uint64_t>(capacity);
        std::thread producer([tx = std::move(tx)]() mutable {
            for (std::int64_t i = 0; i < items_per_run; ++i) {
                auto item = static_cast<std::uint64_t>(i);
                while (!tx.try_send(item))
                    std::this_thread::yield();
            }
        });
        auto sum = rt.block_on(consume(std::move(rx)));
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * items_per_run);
}
BENCHMARK(BM_ChannelThreadToTask)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
