// Block allocation and release: first fit from the address-ordered free list,
// or at the end of the file.
#pragma once

#include <cstdint>
#include <memory>

namespace db {

// The address of a block of at least n data bytes; the file is left positioned
// there.
std::uint32_t alloc_block(std::uint32_t n);
// Gives the block at address p back to the free list, merging it with listed
// neighbours. The file position is undefined afterwards.
void free_block(std::uint32_t p);

struct FreeListMirror;

// A long run of releases, as when a table goes. While one lasts, the free list
// is edited in a copy in memory, and finish() writes back the slots that
// changed: the file ends byte for byte as if every release had worked on it
// directly, without the list's tail moving in the file once per release. A run
// left without finish() (a fatal error unwinding) writes nothing.
class ReleaseRun {
 public:
  ReleaseRun();
  ReleaseRun(const ReleaseRun&) = delete;
  ReleaseRun& operator=(const ReleaseRun&) = delete;
  ~ReleaseRun();
  void finish();

 private:
  std::unique_ptr<FreeListMirror> mirror_;
};

}  // namespace db
