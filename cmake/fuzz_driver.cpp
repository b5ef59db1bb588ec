// Bounded random-input driver for fuzz targets when libFuzzer is not
// available: feeds the seed files (if a corpus folder is given), then
// mutations of them and pure random buffers, with a fixed seed so a failure
// repeats.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::vector<std::vector<uint8_t>> seeds;
  if (argc > 2 && std::filesystem::is_directory(argv[2])) {
    for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
      std::ifstream in(e.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(1);
  for (long i = 0; i < runs; ++i) {
    std::vector<uint8_t> buf;
    if (!seeds.empty() && (i % 4) != 0) {
      buf = seeds[rng() % seeds.size()];
      int edits = 1 + static_cast<int>(rng() % 8);
      for (int k = 0; k < edits && !buf.empty(); ++k) {
        size_t at = rng() % buf.size();
        switch (rng() % 3) {
          case 0: buf[at] = static_cast<uint8_t>(rng()); break;
          case 1: buf.erase(buf.begin() + static_cast<long>(at), buf.end()); break;
          default: buf.insert(buf.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
        }
      }
    } else {
      buf.resize(rng() % 1024);
      for (auto& b : buf) b = static_cast<uint8_t>(rng());
    }
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
  }
  return 0;
}
