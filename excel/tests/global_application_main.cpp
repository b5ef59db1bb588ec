// Helper of the office tests: keeps its Application in a global, as the
// report scripts do, so that it ends only after main() has returned; with
// "crash" it dies by a signal instead, ending nothing itself.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "excel/excel.h"

std::unique_ptr<excel::Application> gApp;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gApp = std::make_unique<excel::Application>();
  gApp->Workbooks().Open(argv[1]);
  gApp->Cells(1, 1).SetValue(5);
  if (argc > 2 && std::strcmp(argv[2], "crash") == 0) kill(getpid(), SIGKILL);
  return 0;
}
