#pragma once

#include "python/wrapper_type.h"

// The types of the module. Each file holds, class by class, the table of methods through which Python calls the player
// and the bridge through which the player calls Python.

namespace velmora::python {

void add_document_types(PyObject* module);
void add_foundation_types(PyObject* module);
void add_host_types(PyObject* module);
void add_surface_types(PyObject* module);
void add_playback_types(PyObject* module);
void add_region_types(PyObject* module);
void add_state_types(PyObject* module);
void add_none_gui_types(PyObject* module);
void add_datasource_types(PyObject* module);
void add_audio_format_choices_type(PyObject* module);

}  // namespace velmora::python
