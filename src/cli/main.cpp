// kestrane-convert: the grid conversion and the angle texts on the command line.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ByteStreams.h"
#include "ConvertCommand.h"
#include "kestrane/FloatEnvironment.h"

int main(int argc, char** argv) {
  kestrane::InitFloatEnvironment();
  // A closed output pipe is reported by write() and ends the run with status 1.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  kestrane::TFdSource in(0);
  kestrane::TFdSink out(1), err(2);
  try {
    return kestrane::RunConvert(args, in, out, err);
  } catch (const std::exception& e) {
    // Nothing the input can cause; the machine refused memory or a thread.
    std::fprintf(stderr, "kestrane-convert: %s\n", e.what());
    return kestrane::kExitFailedLines;
  }
}
