#include "python/pointers.h"

#include "python/bridge.h"

#include <algorithm>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
    /// The keeper, or else the owner.
    const void* holder() const { return keeper ? keeper : owner.address; }

    const wrapped_class* cls;
    void* native;
    const void* keeper;  ///< Null for an owner that never gives the object back, nor says when it has deleted it.
    const place* where;
    native_ptr owner;  ///< For an owner that is not a keeper: the one whose deletion deletes the object, if known.
};

/// The holdings, found by the address of what is held, and by that of its keeper or owner, so that finding those of
/// one object costs the same however many are held.
class holding_table {
public:
    /// The holdings of the object at `native`, as whatever class they name.
    std::span<const holding> of(const void* native) const {
        const auto found = m_by_native.find(native);
        return found == m_by_native.end() ? std::span<const holding>() : found->second;
    }

    void add(const holding& h) {
        m_by_native[h.native].push_back(h);
        if (const void* holder = h.holder()) m_by_holder[holder].insert(h.native);
    }

    /// Removes the holdings of the object at `native` that `drop` picks, and returns them.
    template <class Drop>
    std::vector<holding> remove_of(const void* native, Drop drop) {
        std::vector<holding> removed;
        const auto found = m_by_native.find(native);
        if (found == m_by_native.end()) return removed;
        std::erase_if(found->second, [&](const holding& h) {
            if (!drop(h)) return false;
            removed.push_back(h);
            return true;
        });
        if (found->second.empty()) m_by_native.erase(found);
        for (const holding& h : removed) forget_holder(h);
        return removed;
    }

    /// Removes the holdings whose keeper or owner is at `holder` and that `drop` picks, and returns them.
    template <class Drop>
    std::vector<holding> remove_by(const void* holder, Drop drop) {
        std::vector<holding> removed;
        const auto found = m_by_holder.find(holder);
        if (found == m_by_holder.end()) return removed;
        const std::unordered_set<const void*> natives(found->second.begin(), found->second.end());
        for (const void* native : natives) {
            std::vector<holding> of_native =
                remove_of(native, [&](const holding& h) { return h.holder() == holder && drop(h); });
            removed.insert(removed.end(), of_native.begin(), of_native.end());
        }
        return removed;
    }

private:
    void forget_holder(const holding& h) {
        const auto found = m_by_holder.find(h.holder());
        if (found == m_by_holder.end()) return;
        if (const auto entry = found->second.find(h.native); entry != found->second.end()) found->second.erase(entry);
        if (found->second.empty()) m_by_holder.erase(found);
    }

    std::unordered_map<const void*, std::vector<holding>> m_by_native;
    std::unordered_map<const void*, std::unordered_multiset<const void*>> m_by_holder;  ///< One entry for each holding.
};

/// Never freed: a keeper may be asked about while the process ends.
holding_table& holdings() {
    static auto* const all = new holding_table;
    return *all;
}

constexpr auto any_holding = [](const holding&) { return true; };

/// The wrappers that carry each native address. What no wrapper carries, Python cannot hand over again.
std::unordered_map<const void*, std::vector<pycppbridgeObject*>>& carriers() {
    static auto* const all = new std::unordered_map<const void*, std::vector<pycppbridgeObject*>>;
    return *all;
}

/// The addresses of the object as each of its classes.
std::vector<const void*> addresses_of(native_ptr object) {
    std::vector<const void*> addresses;
    for (const wrapped_class* level = object.cls; level; level = level->base) addresses.push_back(object.as(*level));
    return addresses;
}

bool is_process_wide(const wrapped_class& cls, const void* native) {
    return cls.process_wide && native == cls.process_wide();
}

/// Marks the wrappers of an object that its owner has deleted, and of what it owned in its turn, and forgets them.
void note_deleted(native_ptr object) {
    if (!object.address || is_process_wide(*object.cls, object.address)) return;
    const std::vector<const void*> addresses = addresses_of(object);
    for (const void* address : addresses) {
        const auto found = carriers().find(address);
        if (found == carriers().end()) continue;
        for (pycppbridgeObject* wrapper : found->second) wrapper->deleted = true;
        carriers().erase(found);
    }
    std::vector<holding> owned;
    for (const void* address : addresses) {
        holdings().remove_of(address, any_holding);
        const std::vector<holding> parts = holdings().remove_by(address, [](const holding& h) { return !h.keeper; });
        owned.insert(owned.end(), parts.begin(), parts.end());
    }
    for (const holding& taken : owned) note_deleted({taken.cls, taken.native});
}

/// Whether a keeper that held the object holds it no more, and none holds it now, or an owner that held it has been
/// deleted: either has then deleted it, as far as Python can tell. A keeper may have held another object that was where
/// this one is now.
bool deleted_by_owner(native_ptr object) {
    const std::vector<const void*> addresses = addresses_of(object);
    std::vector<holding> owners;
    for (const void* address : addresses)
        for (const holding& h : holdings().of(address))
            if (h.native == object.as(*h.cls) && (h.keeper || h.owner.address)) owners.push_back(h);
    if (owners.empty()) return false;

    std::vector<const void*> gone_keepers;
    bool held = false;
    bool owner_deleted = false;
    for (const holding& h : owners) {
        if (h.keeper) {
            const python_leave
                unlocked;  // a keeper answers under its own lock, which a thread may hold that waits for us
            if (h.where->held(h.keeper) == h.native)
                held = true;
            else
                gone_keepers.push_back(h.keeper);
        } else if (deleted_by_owner(h.owner)) {
            owner_deleted = true;
        }
    }
    if (held && !owner_deleted) {
        for (const void* address : addresses)
            holdings().remove_of(address, [&](const holding& h) {
                return h.native == object.as(*h.cls) && std::ranges::count(gone_keepers, h.keeper) > 0;
            });
        return false;
    }
    if (gone_keepers.empty() && !owner_deleted) return false;
    note_deleted(object);
    return true;
}

/// Whether an owner other than `keeper` holds `native` now. A keeper that has let it go since is forgotten.
bool has_other_owner(const wrapped_class& cls, const void* native, const void* keeper) {
    std::vector<holding> keepers;
    for (const holding& h : holdings().of(native)) {
        if (h.cls != &cls || (keeper && h.keeper == keeper)) continue;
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
    holdings().remove_of(native,
                         [&](const holding& h) { return h.cls == &cls && std::ranges::count(gone, h.keeper) > 0; });
    return gone.size() < keepers.size();
}

/// Refuses a native object that has an owner already, and otherwise notes its new one.
void change_owner(const wrapped_class& wanted, void* native, native_ptr owner, const void* keeper) {
    if (!native || is_process_wide(wanted, native)) return;
    if (has_other_owner(wanted, native, keeper)) raise(PyExc_ValueError, "this %s already has an owner", wanted.name);
    if (!keeper) holdings().add({&wanted, native, nullptr, nullptr, owner});
}

/// The plain wrapper that `source` is, checked for an object that its owner deleted.
const pycppbridgeObject* live_wrapper(PyObject* source, const wrapped_class& wanted) {
    const pycppbridgeObject* const wrapper = source == Py_None ? nullptr : plain_wrapper(source, wanted);
    if (wrapper) expect_alive(*wrapper);
    return wrapper;
}

}  // namespace

object new_wrapper(native_ptr native) {
    object wrapper = checked(PyType_GenericAlloc(native.cls->type, 0));
    carry(*as_wrapper(wrapper.get()), native);
    return wrapper;
}

void carry(pycppbridgeObject& wrapper, native_ptr native) {
    const native_ptr before = std::exchange(wrapper.native, native);
    wrapper.deleted = false;
    if (native.address) carriers()[native.address].push_back(&wrapper);
    const auto found = before.address ? carriers().find(before.address) : carriers().end();
    // Once deleted, a wrapper is no carrier.
    if (found == carriers().end() || std::erase(found->second, &wrapper) == 0 || !found->second.empty()) return;
    // A consumer's object is named no more, so it cannot come back; a keeper is asked what it holds.
    carriers().erase(found);
    for (const void* address : addresses_of(before))
        holdings().remove_of(address, [&](const holding& h) { return !h.keeper && h.native == before.as(*h.cls); });
}

namespace {

std::recursive_mutex& keeping_mutex() {
    static auto* const mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace

keeping_lock::keeping_lock() {
    if (keeping_mutex().try_lock()) return;
    const python_leave unlocked;  // the holder may wait for the interpreter
    keeping_mutex().lock();
}

keeping_lock::~keeping_lock() {
    keeping_mutex().unlock();
}

void expect_alive(const pycppbridgeObject& wrapper) {
    if (!wrapper.deleted && !(wrapper.native.address && deleted_by_owner(wrapper.native))) return;
    raise(PyExc_ValueError, "this %s was deleted by its owner", wrapper.native.cls->name);
}

void* lend(PyObject* source, const wrapped_class& wanted) {
    if (source == Py_None) return nullptr;
    if (const pycppbridgeObject* wrapper = live_wrapper(source, wanted)) return wrapper->native.as(wanted);
    void* const bridge = find_or_check_bridge(source, wanted);
    return bridge ? bridge : wanted.new_bridge(source);
}

void* hand_over(PyObject* source, const wrapped_class& wanted, native_ptr owner, const void* keeper, const place* where,
                bool deletes_replaced) {
    void* native = nullptr;
    if (const pycppbridgeObject* wrapper = live_wrapper(source, wanted)) {
        native = wrapper->native.as(wanted);
        if (!is_process_wide(*wrapper->native.cls, wrapper->native.address))
            change_owner(wanted, native, owner, keeper);
    } else if (source != Py_None) {
        native = find_or_check_bridge(source, wanted);
        if (native && wanted.add_ref)
            wanted.add_ref(native);
        else
            native = wanted.new_bridge(source);
    }
    if (keeper) note_kept(keeper, *where, wanted, native, deletes_replaced);
    return native;
}

void note_kept(const void* keeper, const place& where, const wrapped_class& cls, void* native, bool replaced_deleted) {
    std::vector<native_ptr> replaced;
    const auto in_place = [&](const holding& h) { return h.keeper == keeper && h.where == &where; };
    for (const holding& h : holdings().remove_by(keeper, in_place))
        if (h.native != native) replaced.push_back({h.cls, h.native});
    if (replaced_deleted) {
        void* held = nullptr;
        {
            const python_leave unlocked;
            held = where.held(keeper);
        }
        if (held != native) replaced.push_back({&cls, held});
        for (const native_ptr gone : replaced) note_deleted(gone);
    }
    if (native && !is_process_wide(cls, native)) holdings().add({&cls, native, keeper, &where, {}});
}

void note_part(native_ptr whole, native_ptr part) {
    if (!part.address || is_process_wide(*part.cls, part.address)) return;
    holdings().remove_of(part.address, [&](const holding& h) { return !h.keeper && h.cls == part.cls; });
    holdings().add({part.cls, part.address, nullptr, nullptr, whole});
}

void note_part_of_owner(native_ptr user, native_ptr other) {
    for (const void* address : addresses_of(user))
        for (const holding& h : holdings().of(address))
            if (!h.keeper && h.owner.address && h.native == user.as(*h.cls)) return note_part(h.owner, other);
}

void note_new(native_ptr made) {
    // Made once, the process-wide registry still holds what was added to it.
    if (is_process_wide(*made.cls, made.address)) return;
    for (const void* address : addresses_of(made)) {  // one of which a keeper may have had
        holdings().remove_of(address, [&](const holding& h) { return h.native == made.as(*h.cls); });
        holdings().remove_by(address, any_holding);
    }
}

bool take_over(PyObject* source, const wrapped_class& wanted) {
    const pycppbridgeObject* const wrapper = as_wrapper(source);
    if (wrapper) expect_alive(*wrapper);
    void* const native = wrapper ? wrapper->native.as(wanted) : nullptr;
    if (!native || has_other_owner(wanted, native, nullptr)) return false;
    holdings().add({&wanted, native, nullptr, nullptr, {}});
    return true;
}

void raise_required(const wrapped_class& wanted) {
    raise(PyExc_TypeError, "%s required", wanted.name);
}

}  // namespace velmora::python
