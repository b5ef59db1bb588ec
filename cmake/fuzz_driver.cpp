// Bounded random-input driver for fuzz targets when libFuzzer is not
// available: feeds the seed files (if a corpus folder is given), then
// mutations of them and pure random buffers, with a fixed seed so a failure
// repeats.
//
//   <target> [RUNS] [CORPUS]
//
// What the target prints while it runs (its messages in unattended mode) is
// dropped, as libFuzzer's -close_fd_mask does, so a target runs at the speed
// of its code. On a crash the driver's own output comes back: which input it
// was, and the input itself in crash-<target>-<n> in the working folder.
// It ends with one line of figures: inputs run and seconds.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int gSavedStdout = -1, gSavedStderr = -1;
const char* gName = "fuzz";
long gInput = -1;
const std::vector<uint8_t>* gCurrent = nullptr;

void Silence() {
  const int null = open("/dev/null", O_WRONLY);
  gSavedStdout = dup(1);
  gSavedStderr = dup(2);
  dup2(null, 1);
  dup2(null, 2);
  close(null);
}

void Say(const char* text) {
  const int fd = gSavedStderr >= 0 ? gSavedStderr : 2;
  ssize_t ignored = write(fd, text, std::strlen(text));
  (void)ignored;
}

// Only async-signal-safe calls: the input goes to a file, the note to the
// saved standard error, then the signal's own ending.
void OnCrash(int signal) {
  char file[256];
  std::snprintf(file, sizeof file, "crash-%s-%ld", gName, gInput);
  if (gCurrent) {
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ssize_t ignored = write(fd, gCurrent->data(), gCurrent->size());
      (void)ignored;
      close(fd);
    }
  }
  char note[512];
  std::snprintf(note, sizeof note, "%s: signal %d on input %ld (%zu bytes), saved in %s\n", gName, signal, gInput,
                gCurrent ? gCurrent->size() : 0, file);
  Say(note);
  if (gSavedStderr >= 0) dup2(gSavedStderr, 2);  // the target's last words, if any follow
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void Run(const std::vector<uint8_t>& input) {
  gCurrent = &input;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  ++gInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* slash = std::strrchr(argv[0], '/'))
    gName = slash + 1;
  else
    gName = argv[0];
  long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::vector<std::vector<uint8_t>> seeds;
  if (argc > 2 && std::filesystem::is_directory(argv[2])) {
    for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
      std::ifstream in(e.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(s, OnCrash);
  const auto start = std::chrono::steady_clock::now();
  Silence();
  gInput = 0;
  for (const auto& s : seeds) Run(s);
  std::mt19937 rng(1);
  std::vector<uint8_t> buf;
  for (long i = 0; i < runs; ++i) {
    if (!seeds.empty() && (i % 4) != 0) {
      buf = seeds[rng() % seeds.size()];
      int edits = 1 + static_cast<int>(rng() % 8);
      for (int k = 0; k < edits && !buf.empty(); ++k) {
        size_t at = rng() % buf.size();
        switch (rng() % 3) {
          case 0:
            buf[at] = static_cast<uint8_t>(rng());
            break;
          case 1:
            buf.erase(buf.begin() + static_cast<long>(at), buf.end());
            break;
          default:
            buf.insert(buf.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
            break;
        }
      }
    } else {
      buf.resize(rng() % 1024);
      for (auto& b : buf) b = static_cast<uint8_t>(rng());
    }
    Run(buf);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char figures[256];
  std::snprintf(figures, sizeof figures, "%s: %ld inputs (%zu seeds) in %.1f s, %.0f inputs/s\n", gName, gInput,
                seeds.size(), seconds, seconds > 0 ? static_cast<double>(gInput) / seconds : 0.0);
  Say(figures);
  return 0;
}
