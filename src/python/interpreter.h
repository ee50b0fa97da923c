#pragma once

namespace velmora::python {

/// Starts Python, unless the process runs it already, and leaves its lock free. It is never stopped, and the host keeps
/// its signal handlers, locale and standard streams as they are. False, after a log line, when it cannot be started.
/// Needs no lock.
bool start_interpreter();

}  // namespace velmora::python
