#include "python/interpreter.h"

#include "python/module.h"
#include "velmora/lib/logger.h"

#include <csignal>
#include <dlfcn.h>

namespace velmora::python {
namespace {

/// Extension modules such as ctypes expect Python's symbols in the global scope, but a plug-in is loaded locally.
void expose_python_library() {
    Dl_info library;
    if (dladdr(reinterpret_cast<void*>(Py_IsInitialized), &library))
        dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_GLOBAL);
}

PyStatus initialize_as_guest() {
    PyPreConfig preconfig;
    PyPreConfig_InitPythonConfig(&preconfig);
    preconfig.configure_locale = 0;
    // LeakSanitizer does not look into Python's own heaps, and would take all that they point to for lost.
    if (dlsym(RTLD_DEFAULT, "__lsan_do_leak_check")) preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
    if (const PyStatus status = Py_PreInitialize(&preconfig); PyStatus_Exception(status)) return status;

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    const lib::c_handle<PyConfig, PyConfig_Clear> clear(&config);
    config.install_signal_handlers = 0;
    config.configure_c_stdio = 0;
    config.buffered_stdio = 0;  // nothing would flush it at exit
    // Python finds its library from its program, and another Python may come first on the PATH.
    const PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, VELMORA_PYTHON);
    return PyStatus_Exception(status) ? status : Py_InitializeFromConfig(&config);
}

/// Whatever the configuration says, the first import of the signal module claims SIGINT.
void preempt_signal_module() {
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    if (!object(PyImport_ImportModule("_signal"))) PyErr_Clear();
    sigaction(SIGINT, &interrupt, nullptr);
}

bool start() {
    expose_python_library();
    PyImport_AppendInittab("velmora", PyInit_velmora);
    if (const PyStatus status = initialize_as_guest(); PyStatus_Exception(status)) {
        lib::logger::get_logger()->error("python_plugin: cannot start Python: %s",
                                         status.err_msg ? status.err_msg : "unknown error");
        return false;
    }
    preempt_signal_module();
    PyEval_SaveThread();
    return true;
}

}  // namespace

bool start_interpreter() {
    static const bool running = Py_IsInitialized() || start();
    return running;
}

}  // namespace velmora::python
