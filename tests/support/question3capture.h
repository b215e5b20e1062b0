// The recording capture of the test benches, which also answers Yes/No/Cancel questions from its
// queue: true Yes, false No, cancel Cancel.
#pragma once

#include <memory>

#include "support/messagecapture.h"

namespace lumo::test {

std::unique_ptr<messagecapture> makerecordingcapture();

}  // namespace lumo::test
