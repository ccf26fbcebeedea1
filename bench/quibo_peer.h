// Our engine as a benchmark peer, called the way the application calls it.
#pragma once

#include <memory>

#include "bench/peer.h"

namespace bench {

std::unique_ptr<Peer> make_quibo_peer();

}  // namespace bench
