#pragma once

#include "python/object.h"

namespace velmora::python {

/// The module `velmora`, which the first call makes.
object get_module();

}  // namespace velmora::python

PyMODINIT_FUNC PyInit_velmora();
