// SQLite as a benchmark peer: the phone book a user without our engine keeps.
#pragma once

#include <memory>

#include "bench/peer.h"

namespace bench {

std::unique_ptr<Peer> make_sqlite_peer();

}  // namespace bench
