#include "python/interpreter.h"
#include "python/interpreter_lock.h"
#include "python/module.h"
#include "python/pointers.h"
#include "velmora/common/gui_player.h"
#include "velmora/common/plugin_engine.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/version.h"

#include <set>
#include <string>
#include <string_view>

namespace velmora::python {
namespace {

/// A Cocoa object that the host may store for the Python plug-ins, and keeps alive.
void* extra_data = nullptr;

/// The beginning of the record that PyObjC publishes as `objc.__C_API__`.
struct objc_api {
    void* other_entries[12];
    PyObject* (*to_python)(void* cocoa_object);
};

lib::logger& log() {
    return *lib::logger::get_logger();
}

/// Runs `step`. When that fails, it prints the exception and returns false.
template <class Step>
bool succeeds(Step step) {
    const bool succeeded = guarded(false, [&] { return step(), true; });
    if (!succeeded) print_exception();
    return succeeded;
}

template <class... Args>
void call_function(const object& module, const char* name, const Args&... args) {
    const object function = checked(PyObject_GetAttrString(module.get(), name));
    call_python(function, pack_tuple({to_python(args)...}));
}

/// A host that runs Python itself need not have the module on its path.
void import_velmora() {
    if (!PyDict_SetDefault(PyImport_GetModuleDict(), to_python("velmora").get(), get_module().get()))
        throw python_error();
    checked(PyImport_ImportModule("velmora"));
}

void append_to_sys_path(const std::string& directory) {
    // Looked up for each plug-in, since the one before may have replaced the list.
    const object path = checked(PyObject_GetAttrString(checked(PyImport_ImportModule("sys")).get(), "path"));
    const object entry = checked(PyUnicode_DecodeFSDefault(directory.c_str()));
    if (!checked(PySequence_Contains(path.get(), entry.get()))) call_function(path, "append", entry);
}

/// The Python form of `extra_data`; null, after a report, when there is none.
object bridge_extra_data() {
    const auto fail = [](const char* reason) {
        print_exception();
        log().trace("python_plugin: extra_data: %s", reason);
        return nullptr;
    };
    log().debug("python_plugin: extra_data is %p", extra_data);
    const object objc(PyImport_ImportModule("objc"));
    if (!objc) return fail("no objc module");
    const object capsule(PyObject_GetAttrString(objc.get(), "__C_API__"));
    if (!capsule) return fail("no __C_API__ in objc module");
    const auto* api = static_cast<objc_api*>(PyCapsule_GetPointer(capsule.get(), PyCapsule_GetName(capsule.get())));
    if (!api) return fail("objc.__C_API__ not a cobject");
    object extra(api->to_python ? api->to_python(extra_data) : nullptr);
    if (!extra) return fail("objc cannot convert the object");
    return extra;
}

/// False when there is extra data that cannot be handed to Python.
bool offer_extra_data(const object& plugin, const std::string& name) {
    if (!extra_data) return true;
    const object extra = bridge_extra_data();
    if (!extra) return false;
    if (!guarded(false, [&] { return call_function(plugin, "set_extra_data", extra), true; })) {
        log().debug("python_plugin: module %s does not want extra_data", name.c_str());
        PyErr_Clear();
    }
    return true;
}

/// Imports the Python plug-ins and lets each add to a player's factories.
class plugin_run {
public:
    plugin_run(common::factories* factory, common::gui_player* player) : m_factory(factory), m_player(player) {}

    void add(const std::string& path) {
        const std::size_t separator = path.find_last_of("/\\");
        if (separator == path.npos) return log().trace("python_plugin: cannot find dirpath for %s", path.c_str());
        const std::string directory = path.substr(0, separator);
        const std::string file = path.substr(separator + 1);
        const std::string name = file.substr(0, file.rfind('.'));

        if (!succeeds([&] { append_to_sys_path(directory); }))
            log().trace("python_plugin: could not append \"%s\" to sys.path", directory.c_str());
        // "x.py" and its backup "x.py~" name the same module.
        if (m_initialized.contains(name)) return;
        object plugin;
        if (!succeeds([&] { plugin = checked(PyImport_Import(to_python(name).get())); })) {
            log().trace("python_plugin: plugin file %s", path.c_str());
            return log().debug("python_plugin: import %s failed.", name.c_str());
        }
        m_initialized.insert(name);
        if (offer_extra_data(plugin, name)) initialize(plugin, name);
    }

private:
    void initialize(const object& plugin, const std::string& name) const {
        if (!succeeds([&] { call_function(plugin, "initialize", common::plugin_api_version, m_factory, m_player); }))
            log().trace("python_plugin: calling of %s.%s failed.", name.c_str(), "initialize");
    }

    common::factories* m_factory;
    common::gui_player* m_player;
    std::set<std::string> m_initialized;
};

void run_plugins(int api_version, common::factories* factory, common::gui_player* player) {
    if (api_version != common::plugin_api_version) {
        return log().warn("python_plugin: built for plugin-api version %d, current %d. Skipping.",
                          common::plugin_api_version, api_version);
    }
    if (std::string_view(get_version()) != VELMORA_VERSION)
        log().warn("python_plugin: built for different Velmora version (%s)", VELMORA_VERSION);
    if (!start_interpreter()) return;

    const python_entry entry;
    if (!entry || !succeeds(import_velmora)) return log().debug("python_plugin: import velmora failed.");
    plugin_run run(factory, player);
    for (const std::string& path : common::plugin_engine::get_plugin_engine()->get_python_plugins()) run.add(path);
}

}  // namespace
}  // namespace velmora::python

#pragma GCC visibility push(default)
extern "C" {

velmora::common::plugin_extra_data plugin_extra_data = {"python_extra_data", &velmora::python::extra_data};

void initialize(int api_version, velmora::common::factories* factories, velmora::common::gui_player* player) {
    velmora::python::run_plugins(api_version, factories, player);
}
}
#pragma GCC visibility pop
