/*
 * Gives Python a value type over a set of audio formats, where each Python object carries its own
 * heap copy. `create` makes that copy with a default value, `init` assigns to it, and `destroy`
 * deletes it. Conversions copy in both directions, so a later change on one side does not reach
 * the other. They look up the type through `class_of<choices>`, so it has to be registered before
 * the first conversion.
 */
#include "python/types/types.h"
#include "velmora/net/media_format.h"

#include <memory>

// The one type whose instances own what they wrap.

namespace velmora::python {
namespace {

using choices = net::audio_format_choices;

constexpr method_def choices_methods[] = {
    method<&choices::best>("best", "() -> (const audio_format& _rv)"),
    method<&choices::add_samplerate>("add_samplerate", "(int samplerate) -> None"),
    method<&choices::add_channels>("add_channels", "(int channels) -> None"),
    method<&choices::add_bits>("add_bits", "(int bits) -> None"),
    method<&choices::add_named_format>("add_named_format", "(std::string name) -> None"),
    method<&choices::contains>("contains", "(audio_format fmt) -> (bool _rv)"),
};

choices* value_of(PyObject* self) {
    return static_cast<choices*>(reinterpret_cast<pycppbridgeObject*>(self)->native.address);
}

// `tp_alloc` zeroes the object, so if copying `value` throws, releasing `self` makes `destroy`
// delete a null address, which does nothing.
object new_instance(PyTypeObject* type, const choices& value) {
    object self = checked(type->tp_alloc(type, 0));
    reinterpret_cast<pycppbridgeObject*>(self.get())->native = {class_of<choices>, new choices(value)};
    return self;
}

// The arguments are left to `init`. The default value made here means that `value_of` finds an
// object even if a subclass skips `__init__`.
PyObject* create(PyTypeObject* type, PyObject*, PyObject*) {
    return guarded<PyObject*>(nullptr, [&] { return new_instance(type, {}).release(); });
}

// A null from `construct` leads to the copying form, which reads the argument as another instance.
// Calling `__init__` again replaces the value, but its address stays.
int init(PyObject* self, PyObject* args, PyObject* keywords) {
    return guarded(-1, [&] {
        if (const std::unique_ptr<choices> made{static_cast<choices*>(construct(*class_of<choices>, args))})
            *value_of(self) = *made;
        else
            read(itself_argument(args, keywords), *value_of(self));
        return 0;
    });
}

// The type is read before `tp_free`, which ends `self`, and is released last because an instance
// of a heap type holds a reference to it.
void destroy(PyObject* self) {
    delete value_of(self);
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

}  // namespace

object to_python(const choices& value) {
    return new_instance(class_of<choices>->type, value);
}

// The match is exact, so an instance of a subclass is refused too.
void read(PyObject* source, choices& value) {
    if (!Py_IS_TYPE(source, class_of<choices>->type)) raise_required(*class_of<choices>);
    value = *value_of(source);
}

void add_audio_format_choices_type(PyObject* module) {
    wrapped_class* const cls = class_of<choices> = new wrapped_class{.name = "audio_format_choices"};
    cls->constructors = {
        constructor<make<choices>>,
        constructor<make<choices, net::audio_format>>,
        constructor<make<choices, int, int, int>>,
        constructor<make<choices, std::string>>,
    };
    cls->type = add_python_type(module, cls->name, nullptr, choices_methods,
                                {
                                    {Py_tp_new, reinterpret_cast<void*>(create)},
                                    {Py_tp_init, reinterpret_cast<void*>(init)},
                                    {Py_tp_dealloc, reinterpret_cast<void*>(destroy)},
                                });
}

}  // namespace velmora::python
