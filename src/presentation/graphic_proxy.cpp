#include "presentation/graphic_proxy.h"

// Out of line, so that the type's virtual table and type information live in the library.
GraphicProxy::~GraphicProxy() = default;
