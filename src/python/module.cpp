/*
 * Builds the Python module `velmora`: its functions, its exception class and its wrapped types. An
 * import enters through `PyInit_velmora`, which turns C++ exceptions into Python ones around
 * `get_module`. That calls `make_module` until one call succeeds, and then hands out further
 * references to the same module. The functions come from a constant table, whose entries convert
 * arguments, release the interpreter lock for the call and convert the result.
 */
#include "python/module.h"

#include "python/types/types.h"
#include "sdl/sdl_factory.h"
#include "velmora/common/embedder.h"
#include "velmora/common/factories.h"
#include "velmora/common/layout_manager.h"
#include "velmora/common/player.h"
#include "velmora/common/surface_factory.h"
#include "velmora/gui/none_window.h"
#include "velmora/lib/document.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/lib/transition_info.h"
#include "velmora/lib/version.h"
#include "velmora/net/datasource_reader.h"
#include "velmora/net/ffmpeg_factory.h"
#include "velmora/net/file_datasource.h"

namespace velmora::python {
namespace {

using namespace lib;
using namespace net;
using namespace common;

/// Whether `Reader` succeeds, and the bytes that it gives.
template <auto Reader, class... Parameters>
std::pair<bool, std::optional<bytes>> read_data(Parameters... source) {
    // Runs without the interpreter lock, like the other operations in the table, so it must not
    // touch Python objects; the pair is converted once the lock is back. The null start value
    // tells a reader that stored nothing from one that stored zero bytes: the first gives no
    // bytes, the second gives empty ones. Success is passed on separately, so a failed reader can
    // still give data.
    char* data = nullptr;
    unsigned long length = 0;
    const bool succeeded = Reader(source..., &data, &length);
    const malloc_ptr owner(data);
    if (!data) return {succeeded, std::nullopt};
    return {succeeded, bytes{{data, length}}};
}

// The signature text only feeds the doc string. What is converted follows from the C++ parameter
// types, so a change to a function needs a change to its text too. A `nullable` argument may be
// `None` but cannot be left out: `create_smil2_player` still takes exactly three, and
// `nullable(2)`, the bit 1 << 2 = 4, concerns only the third, `sys`.
constexpr method_def PyVx_methods[] = {
    function<get_version>("get_version", "() -> (const char * _rv)"),
    function<get_builtin_node_factory>("get_builtin_node_factory", "() -> (node_factory* _rv)"),
    function<document::create_from_url>("create_from_url", "(factories* factory, url u) -> (document* _rv)"),
    function<document::create_from_file>("create_from_file",
                                         "(factories* factory, std::string filename) -> (document* _rv)"),
    function<document::create_from_string>(
        "create_from_string", "(factories* factory, std::string smil_src, std::string src_id) -> (document* _rv)"),
    function<event_processor_factory>("event_processor_factory", "(timer* t) -> (event_processor* _rv)"),
    function<global_parser_factory::get_parser_factory>("get_parser_factory", "() -> (global_parser_factory* _rv)"),
    function<realtime_timer_factory>("realtime_timer_factory", "() -> (timer* _rv)"),
    function<transition_info::from_node, nullable(0)>("from_node", "(node* n) -> (transition_info* _rv)"),
    function<create_smil2_layout_manager>("create_smil2_layout_manager",
                                          "(factories* factory, document* doc) -> (layout_manager* _rv)"),
    function<create_smil_surface_factory>("create_smil_surface_factory", "() -> (surface_factory* _rv)"),
    function<get_global_playable_factory>("get_global_playable_factory", "() -> (global_playable_factory* _rv)"),
    function<get_process_wide_playable_factory>("get_process_wide_playable_factory",
                                                "() -> (global_playable_factory* _rv)"),
    function<create_smil2_player, nullable(2)>("create_smil2_player",
                                               "(document* doc, factories* factory, embedder* sys) -> (player* _rv)"),
    function<get_global_state_component_factory>("get_global_state_component_factory",
                                                 "() -> (global_state_component_factory* _rv)"),
    function<gui::none::create_none_window_factory>("create_none_window_factory", "() -> (window_factory* _rv)"),
    function<gui::sdl::create_sdl_playable_factory>("create_sdl_playable_factory",
                                                    "(factories* factory) -> (playable_factory* _rv)"),
    function<read_data<read_data_from_url, const url&, datasource_factory*>>(
        "read_data_from_url", "(url url, datasource_factory* df) -> (bool _rv, char* result)"),
    function<read_data<read_data_from_datasource, datasource*>>("read_data_from_datasource",
                                                                "(datasource* src) -> (bool _rv, char* result)"),
    function<create_posix_datasource_factory>("create_posix_datasource_factory", "() -> (raw_datasource_factory* _rv)"),
    function<create_stdio_datasource_factory>("create_stdio_datasource_factory", "() -> (raw_datasource_factory* _rv)"),
    function<get_ffmpeg_raw_datasource_factory>("get_ffmpeg_raw_datasource_factory",
                                                "() -> (raw_datasource_factory* _rv)"),
    function<get_ffmpeg_video_datasource_factory>("get_ffmpeg_video_datasource_factory",
                                                  "() -> (video_datasource_factory* _rv)"),
    function<get_ffmpeg_audio_datasource_factory>("get_ffmpeg_audio_datasource_factory",
                                                  "() -> (audio_datasource_factory* _rv)"),
    function<get_ffmpeg_audio_decoder_finder>("get_ffmpeg_audio_decoder_finder", "() -> (audio_decoder_finder* _rv)"),
    function<get_ffmpeg_audio_filter_finder>("get_ffmpeg_audio_filter_finder", "() -> (audio_filter_finder* _rv)"),
};

object make_module() {
    // Static because Python keeps a pointer to the definition. The size -1 says that the module
    // keeps its state in globals. The table is published once, even if a later step throws and the
    // module is made again.
    static PyModuleDef definition{
        PyModuleDef_HEAD_INIT, "velmora", nullptr, -1, publish(PyVx_methods), nullptr, nullptr, nullptr, nullptr,
    };
    object module = checked(PyModule_Create(&definition));
    // Set before the types are added, since `set_exception` needs it for a general C++ exception.
    // The global keeps this reference for itself; the module gets one of its own in the next line.
    PyVx_Error = checked(PyErr_NewException("velmora.Error", nullptr, nullptr)).release();
    checked(PyModule_AddObjectRef(module.get(), "Error", PyVx_Error));
    for (const auto add : {add_base_type, add_document_types, add_foundation_types, add_host_types, add_surface_types,
                           add_playback_types, add_region_types, add_state_types, add_none_gui_types,
                           add_datasource_types, add_audio_format_choices_type})
        add(module.get());
    // Reached only when all the types have been added; an exception above skips it and releases
    // the unfinished module.
    close_gate_at_exit();
    return module;
}

}  // namespace

object get_module() {
    static PyObject* module = nullptr;
    // Stays null when `make_module` throws, so the next call tries again. Afterwards the static
    // pointer keeps one reference for good, and an import and the plug-in host share one module
    // with one set of types. The interpreter lock guards the check.
    if (!module) module = make_module().release();
    return new_reference(module);
}

}  // namespace velmora::python

PyMODINIT_FUNC PyInit_velmora() {
    using namespace velmora::python;
    // The caller is C code, which no C++ exception may cross. A failure becomes null with the
    // Python exception set, and success gives the caller its own reference.
    return guarded<PyObject*>(nullptr, [] { return get_module().release(); });
}
