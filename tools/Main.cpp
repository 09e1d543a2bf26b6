// tolmar: the suite's command-line tool. Each sub-command registers itself.
#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "ToolCommand.h"

using namespace tolmar::tool;

namespace {
// What a command printed must have reached its file: a full disk or a file size limit
// on standard output makes the command fail even when its own work succeeded.
int FinishOutput(int status) {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int code = errno;
  if (!flushed || std::ferror(stdout) || !std::cout) {
    std::cerr << "tolmar: standard output: "
              << (code != 0 ? std::strerror(code) : "cannot be written") << '\n';
    return status == kExitOk ? kExitFailure : status;
  }
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  // Studies are read slice after slice into buffers of the same size: keep freed pixel
  // buffers in the heap instead of handing each back to the kernel and faulting it in anew.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return FinishOutput(Dispatch(std::vector<std::string>(argv + 1, argv + argc)));
}
