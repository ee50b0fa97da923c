/*
 * Converts the player's values to Python objects and back. to_python returns a new object, while
 * read fills a variable of the caller and throws when the object doesn't fit. Compound values are
 * built from simpler ones: tuple_of and read_tuple apply the matching overload to each field, and
 * whole numbers end in read_integer with the limits of their type. Renderer private data also
 * relies on shared state, a set of addresses that to_python fills and read consults, so a number
 * must have gone out before it is accepted back.
 */
#include "python/values.h"

#include "velmora/common/region_dim.h"
#include "velmora/lib/ref_counted.h"
#include "velmora/net/media_format.h"
#include "velmora/net/url.h"

#include <cmath>
#include <set>

namespace velmora::python {
namespace {

template <class... Items>
object tuple_of(const Items&... items) {
    return pack_tuple({to_python(items)...});
}

// The sequence must have exactly as many items as there are targets. The comma fold runs from left
// to right, so index stays in step with items. Targets read before a failure keep their new
// values: reading (3, "x") into a point sets x to 3 and then throws.
template <class... Items>
void read_tuple(PyObject* source, Items&... items) {
    const object tuple = unpack_tuple(source, sizeof...(items));
    Py_ssize_t index = 0;
    (read(PyTuple_GET_ITEM(tuple.get(), index++), items), ...);
}

/// Runs `reader`. When that fails, it returns false and leaves no exception.
template <class Reader>
bool matches(Reader reader) {
    try {
        reader();
        return true;
    } catch (const python_error&) {
        // A pending exception would mislead later checks. Reading the number -1, for instance,
        // calls PyErr_Occurred to tell a value from a failure.
        PyErr_Clear();
        return false;
    }
}

// str and bytes are sequences too, so without the explicit test "ab" would pass as a pair of
// one-letter items.
object items_of(PyObject* source) {
    if (!PySequence_Check(source) || PyUnicode_Check(source) || PyBytes_Check(source))
        raise(PyExc_TypeError, "sequence required, not %s", Py_TYPE(source)->tp_name);
    return checked(PySequence_Tuple(source));
}

// The type of the returned number selects the kind: a double becomes a fraction, an int becomes
// pixels. "auto" ignores the number.
common::region_dim make_region_dim(const std::string& kind, double number) {
    if (kind == "auto") return {};
    if (kind == "relative") return number;
    if (kind != "absolute") raise(PyExc_TypeError, "region_dim type should be auto, relative or absolute");
    int pixels = 0;
    // Going through a Python integer drops the fraction and checks the range: 100.7 gives 100,
    // while NaN, infinity or a number too large for int raises.
    read(checked(PyLong_FromDouble(number)).get(), pixels);
    return pixels;
}

/// The private data whose addresses Python has been told.
std::set<const void*>& known_private_data() {
    // Allocated and never deleted, so no destructor runs at exit and late calls still find the
    // set.
    static auto* const addresses = new std::set<const void*>;
    return *addresses;
}

}  // namespace

// PyTuple_SET_ITEM takes over a reference, but the items of an initializer_list are const and
// cannot be moved from. Each gets a new reference for the tuple, and the list releases its own.
object pack_tuple(std::initializer_list<object> items) {
    object tuple = checked(PyTuple_New(std::ssize(items)));
    Py_ssize_t index = 0;
    for (const object& item : items) PyTuple_SET_ITEM(tuple.get(), index++, Py_NewRef(item.get()));
    return tuple;
}

object unpack_tuple(PyObject* source, Py_ssize_t length) {
    object items = items_of(source);
    const Py_ssize_t given = PyTuple_GET_SIZE(items.get());
    if (given != length) raise(PyExc_TypeError, "sequence of %zd items required, not of %zd", length, given);
    return items;
}

// -1 is both a valid number and the error signal, so the pending exception decides. Numbers too
// large for long long already fail in the conversion; the limits then catch the rest, such as 300
// for a signed 8-bit type.
std::int64_t read_integer(PyObject* source, std::int64_t min, std::int64_t max) {
    const long long number = PyLong_AsLongLong(source);
    if (number == -1 && PyErr_Occurred()) throw python_error();
    if (number < min || number > max) raise(PyExc_OverflowError, "%lld is out of range", number);
    return number;
}

object to_python(bool value) {
    return new_reference(value ? Py_True : Py_False);
}

// Takes the truth value of any object, not just True and False: None, 0 and [] give false, the
// text "no" gives true.
void read(PyObject* source, bool& value) {
    value = checked(PyObject_IsTrue(source));
}

object to_python(double value) {
    return checked(PyFloat_FromDouble(value));
}

void read(PyObject* source, double& value) {
    value = PyFloat_AsDouble(source);
    if (value == -1 && PyErr_Occurred()) throw python_error();
}

void read(PyObject* source, float& value) {
    double wide = 0;
    read(source, wide);
    // Converting a finite double beyond the range of float is undefined, so 1e39 raises. Infinity
    // and NaN have a float form and pass.
    if (std::isfinite(wide) && std::abs(wide) > std::numeric_limits<float>::max())
        raise(PyExc_OverflowError, "%R is out of range", source);
    value = static_cast<float>(wide);
}

object to_python(const char* text) {
    if (!text) return new_reference(Py_None);
    return checked(PyUnicode_DecodeUTF8(text, std::ssize(std::string_view(text)), "surrogateescape"));
}

object to_python(const std::string& text) {
    return to_python(text.c_str());
}

// The type test comes first because the bytes overload would accept any buffer, such as a
// bytearray. value is assigned last, so a failure leaves it unchanged.
void read(PyObject* source, std::string& value) {
    if (!PyUnicode_Check(source) && !PyBytes_Check(source))
        raise(PyExc_TypeError, "str required, not %s", Py_TYPE(source)->tp_name);
    bytes encoded;
    read(source, encoded);
    if (encoded.data.find('\0') != std::string::npos) raise(PyExc_ValueError, "embedded null character");
    value = std::move(encoded.data);
}

// text is optional, so this uses the template for std::optional: None leaves text as it was, which
// means null for a fresh c_string.
void read(PyObject* source, c_string& value) {
    read(source, value.text);
}

object to_python(const bytes& value) {
    return checked(PyBytes_FromStringAndSize(value.data.data(), std::ssize(value.data)));
}

// Text is encoded with the same error handler that to_python decodes with, so a stray byte 0xFF
// goes out as U+DCFF and comes back as 0xFF.
void read(PyObject* source, bytes& value) {
    if (PyUnicode_Check(source))
        return read(checked(PyUnicode_AsEncodedString(source, "utf-8", "surrogateescape")).get(), value);
    Py_buffer buffer;
    checked(PyObject_GetBuffer(source, &buffer, PyBUF_SIMPLE));
    // Created only after the buffer has been obtained, and releases it even if the copy below
    // throws.
    const lib::c_handle<Py_buffer, PyBuffer_Release> release(&buffer);
    value.data.assign(static_cast<const char*>(buffer.buf), buffer.len);
}

object to_python(const net::url& value) {
    return to_python(value.get_url());
}

void read(PyObject* source, net::url& value) {
    std::string text;
    read(source, text);
    value = net::url(text);
}

object to_python(const lib::point& value) {
    return tuple_of(value.x, value.y);
}

void read(PyObject* source, lib::point& value) {
    read_tuple(source, value.x, value.y);
}

object to_python(const lib::size& value) {
    return tuple_of(value.w, value.h);
}

void read(PyObject* source, lib::size& value) {
    read_tuple(source, value.w, value.h);
}

object to_python(const lib::rect& value) {
    return tuple_of(value.left(), value.top(), value.right(), value.bottom());
}

// The four numbers are edges, not a position and a size: (10, 20, 110, 70) is 100 wide and 50
// high. Reading into locals first leaves value unchanged on failure.
void read(PyObject* source, lib::rect& value) {
    int left = 0, top = 0, right = 0, bottom = 0;
    read_tuple(source, left, top, right, bottom);
    value = lib::rect::from_edges(left, top, right, bottom);
}

object to_python(const common::region_dim& value) {
    if (value.is_relative()) return tuple_of("relative", value.get_as_dbl());
    if (value.is_absolute()) return tuple_of("absolute", value.get_as_int());
    return tuple_of("auto", 0);
}

void read(PyObject* source, common::region_dim& value) {
    std::string kind;
    double number = 0;
    // The pair is tried first, then a bare number, which is always a fraction: 1 means the whole,
    // not one pixel. make_region_dim runs outside matches, so an unknown kind keeps its own error
    // message.
    if (matches([&] { read_tuple(source, kind, number); }))
        value = make_region_dim(kind, number);
    else if (matches([&] { read(source, number); }))
        value = number;
    else
        raise(PyExc_TypeError, "region_dim should be int, double or (type, value) tuple");
}

object to_python(const lib::q_attributes_list& value) {
    object list = checked(PyList_New(0));
    for (const auto& attribute : value) checked(PyList_Append(list.get(), to_python(attribute).get()));
    return list;
}

// Appends to the list without clearing it. If an entry fails, the earlier ones stay, as does the
// entry being read.
void read(PyObject* source, lib::q_attributes_list& value) {
    const object items = items_of(source);
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i)
        read(PyTuple_GET_ITEM(items.get(), i), value.emplace_back());
}

object to_python(const net::audio_format& value) {
    return tuple_of(value.mime_type, value.name, value.samplerate, value.channels, value.bits);
}

void read(PyObject* source, net::audio_format& value) {
    read_tuple(source, value.mime_type, value.name, value.samplerate, value.channels, value.bits);
}

object to_python(const void* key) {
    return checked(PyLong_FromVoidPtr(const_cast<void*>(key)));
}

void read(PyObject* source, const void*& key) {
    key = PyLong_AsVoidPtr(source);
    // Null stands for the number 0 as well as for a failure, and the pending exception tells them
    // apart.
    if (!key && PyErr_Occurred()) throw python_error();
}

object to_python(lib::ref_counted* data) {
    // insert reports true only for a new address, so data sent out three times gains one
    // reference. That reference is never dropped, so an address in the set cannot be freed and
    // reused for another object. Null goes out as 0 and is not recorded.
    if (data && known_private_data().insert(data).second) data->add_ref();
    return to_python(static_cast<const void*>(data));
}

void read(PyObject* source, lib::ref_counted*& data) {
    const void* address = nullptr;
    read(source, address);
    // 0 is read as null. Any other number must be in the set, since it is about to be used as a
    // pointer.
    if (address && !known_private_data().contains(address))
        raise(PyExc_ValueError, "%R is not the private data of a renderer", source);
    // The address was taken from a ref_counted pointer, so casting back to that same type restores
    // it exactly. Recording the address of a derived object instead could break this.
    data = static_cast<lib::ref_counted*>(const_cast<void*>(address));
}

}  // namespace velmora::python
