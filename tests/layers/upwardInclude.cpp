// Compiled as part of the model library: the GUI's headers are not on its
// include path, so this include must fail to compile.
#include "app/gumApp.h"
