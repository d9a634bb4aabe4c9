#include "presentation/my_button_config.h"

// Out of line, so that the type's virtual table and type information live in the library.
MyButtonConfig::~MyButtonConfig() = default;
