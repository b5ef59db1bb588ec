// Stands in for the receiver in the tests of tallystrand-receiver: writes its
// working folder and arguments, one a line, into "args.txt" there.
#include <unistd.h>

#include <climits>
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* out = std::fopen("args.txt", "w");
  if (!out) return 3;
  char cwd[PATH_MAX] = {};
  std::fprintf(out, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 7;
}
