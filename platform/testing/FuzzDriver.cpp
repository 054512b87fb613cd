// A small bounded fuzz driver: mutates seed inputs at random and hands each to the
// target for a fixed time. The same target also links with libFuzzer when wanted
// (KCAM_LIBFUZZER: LibFuzzerEntry.cpp takes this file's place).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

int KcamFuzzOne(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> LoadSeeds(const std::vector<std::string>& paths) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& p : paths) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.emplace_back(p);
    }
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (seeds.empty()) seeds.emplace_back();
  return seeds;
}

void Mutate(std::vector<uint8_t>& d, std::mt19937_64& rng) {
  static const char* const kTokens[] = {"{", "}", "[", "]", "\"", ":", ",", "0", "-1", "1e308",
                                        "null", "true", "\n", "\r\n", "=", "[", "\\", "\0"};
  int steps = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < steps; ++i) {
    size_t pos = d.empty() ? 0 : rng() % (d.size() + 1);
    switch (rng() % 6) {
      case 0:  // flip a byte
        if (!d.empty()) d[pos % d.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (!d.empty()) d[pos % d.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:  // delete a run
        if (!d.empty()) {
          size_t p = pos % d.size();
          size_t n = std::min<size_t>(d.size() - p, 1 + rng() % 16);
          d.erase(d.begin() + static_cast<long>(p), d.begin() + static_cast<long>(p + n));
        }
        break;
      case 3: {  // insert a token
        std::string t = kTokens[rng() % std::size(kTokens)];
        d.insert(d.begin() + static_cast<long>(pos), t.begin(), t.end());
        break;
      }
      case 4:  // truncate
        d.resize(pos);
        break;
      case 5: {  // duplicate a run
        if (!d.empty()) {
          size_t p = pos % d.size();
          size_t n = std::min<size_t>(d.size() - p, 1 + rng() % 64);
          std::vector<uint8_t> run(d.begin() + static_cast<long>(p),
                                   d.begin() + static_cast<long>(p + n));
          d.insert(d.begin() + static_cast<long>(p), run.begin(), run.end());
        }
        break;
      }
    }
  }
  if (d.size() > (1u << 20)) d.resize(1u << 20);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  uint64_t seed = 12345;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      corpus.push_back(a);
    }
  }
  // The test script sets the random phase's length for every target at once: with 0 only
  // the seeds run, when the same targets are fuzzed under libFuzzer and the sanitizers
  // later in the same run.
  if (const char* env = std::getenv("KCAM_FUZZ_DRIVER_SECONDS"); env != nullptr && *env != '\0')
    seconds = std::strtod(env, nullptr);
  auto seeds = LoadSeeds(corpus);
  std::mt19937_64 rng(seed);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  uint64_t runs = 0;
  for (const auto& s : seeds) {
    KcamFuzzOne(s.data(), s.size());
    ++runs;
  }
  while (std::chrono::steady_clock::now() < end) {
    auto d = seeds[rng() % seeds.size()];
    Mutate(d, rng);
    KcamFuzzOne(d.data(), d.size());
    ++runs;
  }
  std::printf("fuzz: %llu inputs, no crash\n", static_cast<unsigned long long>(runs));
  return 0;
}
