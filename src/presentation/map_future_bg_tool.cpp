#include "presentation/map_future_bg_tool.h"

// Out of line, so that the type's virtual table and type information live in the library.
MapFutureBgTool::~MapFutureBgTool() = default;
