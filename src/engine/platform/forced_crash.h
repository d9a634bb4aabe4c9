// engine::ForceAccessViolation: ends the process at once the way a fault in native code does, for testing
// crash reporting.
#pragma once

namespace engine {

// Writes to memory that may not be touched: the system ends the process with its access violation
// (SIGSEGV), which crash reporters catch as they catch any native crash. Nothing after it runs.
[[noreturn]] void ForceAccessViolation();

}  // namespace engine
