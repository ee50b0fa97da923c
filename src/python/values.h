#pragma once

#include "python/object.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/xml_types.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace velmora::lib {
class ref_counted;
}

namespace velmora::net {
class audio_format_choices;
class url;
struct audio_format;
}  // namespace velmora::net

namespace velmora::common {
class region_dim;
}

// The Python forms of the player's values: `to_python` makes one and `read` takes one apart. Both throw when they fail.

namespace velmora::python {

/// Data with a length: `bytes`. Any buffer, and `str`, are read too.
struct bytes {
    std::string data;
};

/// The characters behind a `const char*`: `str`, or `None` for null.
struct c_string {
    operator const char*() const { return text ? text->c_str() : nullptr; }
    bool operator==(const c_string&) const = default;

    std::optional<std::string> text;
};

/// A result that nobody looks at.
struct ignored {};

template <class T>
concept integer = std::integral<T> && !std::same_as<T, bool>;
template <class T>
concept enumeration = std::is_enum_v<T>;
template <class T>
concept whole_number = integer<T> || enumeration<T>;

inline object to_python(const object& value) {
    return new_reference(value.get());
}

object to_python(bool value);
object to_python(double value);
/// Text is UTF-8, and bytes that are not travel as lone surrogates. It ends at its first zero byte.
object to_python(const char* text);
object to_python(const std::string& text);
object to_python(const bytes& value);
object to_python(const net::url& value);
/// (x, y), (width, height) and (left, top, right, bottom).
object to_python(const lib::point& value);
object to_python(const lib::size& value);
object to_python(const lib::rect& value);
/// ("auto", 0), ("relative", fraction) or ("absolute", pixels). A bare number is read as a fraction.
object to_python(const common::region_dim& value);
/// [((namespace URI, name), value), ...]
object to_python(const lib::q_attributes_list& value);
/// (MIME type, name, sample rate, channels, bits)
object to_python(const net::audio_format& value);
/// A `velmora.audio_format_choices` that holds a copy.
object to_python(const net::audio_format_choices& value);
/// The key of a renderer's private data, as a number.
object to_python(const void* key);
/// A renderer's private data, as a number. Only such numbers are read back, and they keep their data alive for good.
object to_python(lib::ref_counted* data);

inline void read(PyObject*, ignored&) {}

void read(PyObject* source, bool& value);
void read(PyObject* source, float& value);
void read(PyObject* source, double& value);
void read(PyObject* source, std::string& value);
void read(PyObject* source, c_string& value);
void read(PyObject* source, bytes& value);
void read(PyObject* source, net::url& value);
void read(PyObject* source, lib::point& value);
void read(PyObject* source, lib::size& value);
void read(PyObject* source, lib::rect& value);
void read(PyObject* source, common::region_dim& value);
void read(PyObject* source, lib::q_attributes_list& value);
void read(PyObject* source, net::audio_format& value);
void read(PyObject* source, net::audio_format_choices& value);
void read(PyObject* source, const void*& key);
void read(PyObject* source, lib::ref_counted*& data);

/// Raises `OverflowError` outside the limits.
std::int64_t read_integer(PyObject* source, std::int64_t min, std::int64_t max);
object pack_tuple(std::initializer_list<object> items);
/// The items of a sequence of exactly that length, as a tuple.
object unpack_tuple(PyObject* source, Py_ssize_t length);

template <whole_number T>
object to_python(T value) {
    return checked(PyLong_FromLongLong(value));
}

template <integer T>
void read(PyObject* source, T& value) {
    value = static_cast<T>(read_integer(source, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <enumeration T>
void read(PyObject* source, T& value) {
    std::underlying_type_t<T> number;
    read(source, number);
    value = static_cast<T>(number);
}

template <class T>
object to_python(const std::optional<T>& value) {
    return value ? to_python(*value) : new_reference(Py_None);
}

template <class T>
void read(PyObject* source, std::optional<T>& value) {
    if (source != Py_None) read(source, value.emplace());
}

template <class First, class Second>
object to_python(const std::pair<First, Second>& value) {
    return pack_tuple({to_python(value.first), to_python(value.second)});
}

template <class First, class Second>
void read(PyObject* source, std::pair<First, Second>& value) {
    const object items = unpack_tuple(source, 2);
    read(PyTuple_GET_ITEM(items.get(), 0), value.first);
    read(PyTuple_GET_ITEM(items.get(), 1), value.second);
}

}  // namespace velmora::python
