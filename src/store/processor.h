#pragma once

namespace quillet {

// Whether the processor running us has AVX2. The build assumes only what every processor of its architecture
// has; the hottest loops take a wider path where this holds.
bool ProcessorHasAvx2();

}  // namespace quillet
