#include "python/pointers.h"

#include "python/bridge.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace velmora::python {
namespace {

/// Null unless `source` stands for its native object, and not for what Python code makes of it.
pycppbridgeObject* plain_wrapper(PyObject* source, const wrapped_class& wanted) {
    pycppbridgeObject* const wrapper = as_wrapper(source);
    if (Py_IS_TYPE(source, wanted.type)) return wrapper;
    const wrapped_class* const own = wrapper ? wrapper->native.cls : nullptr;
    return own && own->unwraps_as_base && own->base == &wanted && Py_IS_TYPE(source, own->type) ? wrapper : nullptr;
}

/// The bridge that `source` has for `wanted`. Without one, it checks that one can be made, and returns null.
void* find_or_check_bridge(PyObject* source, const wrapped_class& wanted) {
    if (!wanted.new_bridge) raise_required(wanted);
    if (const std::vector<void*> bridges = cpppybridge::attached_to(source, wanted); !bridges.empty())
        return bridges.front();
    if (!as_wrapper(source)) checked(PyErr_WarnEx(PyExc_Warning, "velmora: Passing non-pycppbridge object to C++", 1));
    warn_about_missing_methods(source, wanted);
    return nullptr;
}

/// The owner of a native object that Python has handed over, as far as Python knows.
struct holding {
    const wrapped_class* cls;
    void* native;
    const void* keeper;  ///< Null for an owner that never gives the object back, nor says when it has deleted it.
    const place* where;
};

/// Never freed: a keeper may be asked about while the process ends.
std::vector<holding>& holdings() {
    static auto* const all = new std::vector<holding>;
    return *all;
}

/// How many wrappers carry each native address. What no wrapper carries, Python cannot hand over again.
std::unordered_map<const void*, int>& wrapper_counts() {
    static auto* const all = new std::unordered_map<const void*, int>;
    return *all;
}

bool is_process_wide(const wrapped_class& cls, const void* native) {
    return cls.process_wide && native == cls.process_wide();
}

/// Whether an owner other than `keeper` holds `native` now. A keeper that has let it go since is forgotten.
bool has_other_owner(const wrapped_class& cls, const void* native, const void* keeper) {
    std::vector<holding> keepers;
    for (const holding& h : holdings()) {
        if (h.cls != &cls || h.native != native || (keeper && h.keeper == keeper)) continue;
        if (!h.keeper) return true;
        keepers.push_back(h);
    }
    if (keepers.empty()) return false;

    std::vector<const void*> gone;
    {
        const python_leave unlocked;  // a keeper answers under its own lock, which a thread may hold that waits for us
        for (const holding& h : keepers)
            if (h.where->held(h.keeper) != native) gone.push_back(h.keeper);
    }
    std::erase_if(holdings(), [&](const holding& h) {
        return h.cls == &cls && h.native == native && std::ranges::count(gone, h.keeper) > 0;
    });
    return gone.size() < keepers.size();
}

/// Refuses a native object that has an owner already, and otherwise notes its new one.
void change_owner(const wrapped_class& wanted, void* native, const void* keeper) {
    if (!native || is_process_wide(wanted, native)) return;
    if (has_other_owner(wanted, native, keeper)) raise(PyExc_ValueError, "this %s already has an owner", wanted.name);
    if (!keeper) holdings().push_back({&wanted, native, nullptr, nullptr});
}

}  // namespace

object new_wrapper(native_ptr native) {
    object wrapper = checked(PyType_GenericAlloc(native.cls->type, 0));
    carry(*as_wrapper(wrapper.get()), native);
    return wrapper;
}

void carry(pycppbridgeObject& wrapper, native_ptr native) {
    const native_ptr before = std::exchange(wrapper.native, native);
    if (native.address) ++wrapper_counts()[native.address];
    if (!before.address || --wrapper_counts()[before.address] > 0) return;
    // A consumer's object is named no more, so it cannot come back; a keeper is asked what it holds.
    wrapper_counts().erase(before.address);
    std::erase_if(holdings(), [&](const holding& h) { return !h.keeper && h.native == before.as(*h.cls); });
}

void* lend(PyObject* source, const wrapped_class& wanted) {
    if (source == Py_None) return nullptr;
    if (const pycppbridgeObject* wrapper = plain_wrapper(source, wanted)) return wrapper->native.as(wanted);
    void* const bridge = find_or_check_bridge(source, wanted);
    return bridge ? bridge : wanted.new_bridge(source);
}

void* hand_over(PyObject* source, const wrapped_class& wanted, const void* keeper, const place* where) {
    void* native = nullptr;
    if (const pycppbridgeObject* wrapper = source == Py_None ? nullptr : plain_wrapper(source, wanted)) {
        native = wrapper->native.as(wanted);
        change_owner(wanted, native, keeper);
    } else if (source != Py_None) {
        native = find_or_check_bridge(source, wanted);
        if (native && wanted.add_ref)
            wanted.add_ref(native);
        else
            native = wanted.new_bridge(source);
    }
    if (keeper) note_kept(keeper, *where, wanted, native);
    return native;
}

void note_kept(const void* keeper, const place& where, const wrapped_class& cls, void* native) {
    std::erase_if(holdings(), [&](const holding& h) { return h.keeper == keeper && h.where == &where; });
    if (native && !is_process_wide(cls, native)) holdings().push_back({&cls, native, keeper, &where});
}

void note_new(native_ptr made) {
    std::vector<const void*> addresses;  // of the object as each of its classes, one of which a keeper may have had
    for (const wrapped_class* level = made.cls; level; level = level->base) addresses.push_back(made.as(*level));
    std::erase_if(holdings(), [&](const holding& h) {
        return h.native == made.as(*h.cls) || std::ranges::count(addresses, h.keeper) > 0;
    });
}

bool take_over(PyObject* source, const wrapped_class& wanted) {
    const pycppbridgeObject* const wrapper = as_wrapper(source);
    void* const native = wrapper ? wrapper->native.as(wanted) : nullptr;
    if (!native || has_other_owner(wanted, native, nullptr)) return false;
    holdings().push_back({&wanted, native, nullptr, nullptr});
    return true;
}

void raise_required(const wrapped_class& wanted) {
    raise(PyExc_TypeError, "%s required", wanted.name);
}

}  // namespace velmora::python
