#pragma once

#include "python/method.h"

#include <span>

namespace velmora::python {

using method_table = std::span<const method_def>;

/// The table as Python wants it, with the doc strings spelled out. It is never freed.
PyMethodDef* publish(method_table methods);

}  // namespace velmora::python
