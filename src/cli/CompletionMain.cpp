// Writes kestrane-convert's bash completion, made from its table of commands
// and options (cli/CommandOptions.h), to the file named.
#include <cstdio>
#include <fstream>

#include "CommandOptions.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrane_completion OUT\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << kestrane::BashCompletionScript();
  return out ? 0 : 1;
}
