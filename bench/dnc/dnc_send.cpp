// Throughput of a text send through the real send path over a socat pty pair. A pty
// has no baud limit, so what is measured is the sender's own speed; "ratio" is that
// speed over what a 115200-baud line carries (11,520 characters a second). Target:
// at least 0.9 with a handshake check every 5 characters.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <future>

#include "Device.h"
#include "MessageSink.h"
#include "Pty.h"
#include "Sender.h"
#include "TempDir.h"

namespace {

void SendMegabyte(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "dnc_send";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  ui::ScopedSink quiet(std::make_shared<ui::RecordingSink>());

  dnc::testing::TempDir dir;
  auto folder = dir / "user";
  std::filesystem::create_directory(folder);
  dnc::DeviceConfig config;
  config.baudCode = -2;  // 115200
  config.hsLoop = std::to_string(state.range(0));
  dnc::testing::Write(folder / "Editor COM port settings", dnc::FormatDeviceConfig(config));
  std::string program;
  for (int n = 10; program.size() < (1 << 20); n += 10)
    program += "N" + std::to_string(n) + " G01 X12.345 Y-6.789 F250\r\n";
  dnc::testing::Write(dir / "big.nc", program);

  size_t bytes = 0;
  for (auto _ : state) {
    dnc::testing::PtyPair pty(dir.path());
    pty.MapTo(folder);
    dnc::Sender sender(folder);
    sender.filename = (dir / "big.nc").string();
    auto peer = std::async(std::launch::async, [&] {
      pty.Write("\x11");
      return pty.ReadUntilQuiet(std::chrono::milliseconds(1500), std::chrono::seconds(120)).size();
    });
    auto start = std::chrono::steady_clock::now();
    sender.StartTransfer(0);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes = peer.get();
    state.SetIterationTime(seconds);
    state.counters["ratio"] = static_cast<double>(bytes) / seconds / 11520.0;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

BENCHMARK(SendMegabyte)->Arg(5)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
