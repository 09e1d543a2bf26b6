// tolmar: the suite's command-line tool. Each sub-command registers itself.
#include <malloc.h>

#include "ToolCommand.h"

using namespace tolmar::tool;

int main(int argc, char** argv) {
  // Studies are read slice after slice into buffers of the same size: keep freed pixel
  // buffers in the heap instead of handing each back to the kernel and faulting it in anew.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
}
