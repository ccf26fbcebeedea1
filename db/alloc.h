// Block allocation and release: first fit from the address-ordered free list,
// or at the end of the file.
#pragma once

#include <cstdint>

namespace db {

// The address of a block of at least n data bytes; the file is left positioned
// there.
std::uint32_t alloc_block(std::uint32_t n);
// Gives the block at address p back to the free list, merging it with listed
// neighbours. The file position is undefined afterwards.
void free_block(std::uint32_t p);

}  // namespace db
