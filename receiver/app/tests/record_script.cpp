// A stand-in report script for tests: appends one line to "calls.log" in its
// working folder with its program name, working folder and arguments, then
// ends (removing its own program file when "remove-self" is in that
// folder; running on for the seconds that "linger" there holds). Named like
// a real script (Monthly.exe, ...) when copied into the
// Scripts folder.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) return 2;
  const char* slash = std::strrchr(argv[0], '/');
  std::string line = std::string(slash ? slash + 1 : argv[0]) + "|" + cwd + "|" + std::to_string(argc - 1);
  for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  line += "|" + std::to_string(now.tv_sec * 1000 + now.tv_nsec / 1000000);
  std::FILE* log = std::fopen("calls.log", "a");
  if (!log) return 3;
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
  // A test that needs the script to vanish while the receiver runs leaves
  // "remove-self" beside it.
  if (access("remove-self", F_OK) == 0) unlink(argv[0]);
  // A script that is not done at once (it fills its workbook meanwhile).
  if (std::FILE* linger = std::fopen("linger", "r")) {
    double seconds = 0;
    if (std::fscanf(linger, "%lf", &seconds) != 1) seconds = 0;
    std::fclose(linger);
    const timespec wait{static_cast<time_t>(seconds),
                        static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    nanosleep(&wait, nullptr);
  }
  return 0;
}
