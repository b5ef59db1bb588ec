// Started by the process tests: reports what it was given, into the file
// named by its first argument, then writes one marker line to each of its
// standard output and error.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string report;
  char cwd[PATH_MAX];
  report += std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
  const char* probe = std::getenv("TS_PROBE_VALUE");
  report += std::string("env=") + (probe ? probe : "(unset)") + "\n";
  report += "pgid_is_pid=" + std::to_string(getpgrp() == getpid()) + "\n";
  char target[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/fd/0", target, sizeof target - 1);
  report += std::string("stdin=") + (n > 0 ? target : "?") + "\n";
  // Descriptors other than 0-2 and the one opendir itself uses.
  std::string fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    const int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != own) fds += std::to_string(fd) + " ";
    }
    closedir(d);
  }
  report += "extra_fds=" + fds + "\n";
  for (int i = 2; i < argc; ++i) report += std::string("arg=") + argv[i] + "\n";

  // Written under a temporary name and renamed, so the test never reads half.
  const std::string temp = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 3;
  std::fwrite(report.data(), 1, report.size(), f);
  std::fclose(f);
  std::printf("probe stdout marker\n");
  std::fflush(stdout);
  std::fprintf(stderr, "probe stderr marker\n");
  std::rename(temp.c_str(), argv[1]);
  return 0;
}
