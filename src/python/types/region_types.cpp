/*
 * Exposes region_info and animation_destination to Python, for calling and for implementing. The
 * second interface extends the first, and so do its bridge and its registration:
 * region_info_bridge is a template that animation_destination_bridge instantiates with its own
 * interface. Most values cross by plain conversion through call. The default rectangle and the
 * background image name need more care, since C++ handles them as pointers while Python has no
 * such thing.
 */
#include "python/result_holder.h"
#include "python/types/types.h"
#include "velmora/common/animation_destination.h"

namespace velmora::python {
namespace {

using namespace lib;
using namespace common;

// Stands in for the member in the method table because the C++ parameter is a pointer that may be
// null. None arrives as an empty optional and becomes nullptr; a given rect is passed by address.
// That address points into the caller's optional, so it is valid only for the duration of the
// call.
rect get_rect(region_info& self, const std::optional<rect>& default_rect) {
    return self.get_rect(default_rect ? &*default_rect : nullptr);
}

// get_rect is the free function above, with self as an explicit first parameter; the other rows
// name members directly. get_chromakeytolerance yields a color_t like the key colour itself, not a
// double like the opacities.
constexpr method_def region_info_methods[] = {
    method<&region_info::get_name>("get_name", "() -> (std::string _rv)"),
    method<get_rect>("get_rect", "(rect * default_rect) -> (rect _rv)"),
    method<&region_info::get_fit>("get_fit", "() -> (fit_t _rv)"),
    method<&region_info::get_bgcolor>("get_bgcolor", "() -> (color_t _rv)"),
    method<&region_info::get_bgopacity>("get_bgopacity", "() -> (double _rv)"),
    method<&region_info::get_transparent>("get_transparent", "() -> (bool _rv)"),
    method<&region_info::get_zindex>("get_zindex", "() -> (zindex_t _rv)"),
    method<&region_info::get_showbackground>("get_showbackground", "() -> (bool _rv)"),
    method<&region_info::is_subregion>("is_subregion", "() -> (bool _rv)"),
    method<&region_info::get_soundlevel>("get_soundlevel", "() -> (double _rv)"),
    method<&region_info::get_soundalign>("get_soundalign", "() -> (sound_alignment _rv)"),
    method<&region_info::get_tiling>("get_tiling", "() -> (tiling _rv)"),
    method<&region_info::get_bgimage>("get_bgimage", "() -> (const char * _rv)"),
    method<&region_info::get_crop_rect>("get_crop_rect", "(size srcsize) -> (rect _rv)"),
    method<&region_info::get_mediaopacity>("get_mediaopacity", "() -> (double _rv)"),
    method<&region_info::get_mediabgopacity>("get_mediabgopacity", "() -> (double _rv)"),
    method<&region_info::is_chromakey_specified>("is_chromakey_specified", "() -> (bool _rv)"),
    method<&region_info::get_chromakey>("get_chromakey", "() -> (color_t _rv)"),
    method<&region_info::get_chromakeytolerance>("get_chromakeytolerance", "() -> (color_t _rv)"),
    method<&region_info::get_chromakeyopacity>("get_chromakeyopacity", "() -> (double _rv)"),
};

// The parameter decides which interface the overrides land on: region_info itself, or one that
// extends it. Deriving animation_destination_bridge from both animation_destination and a fixed
// region_info bridge would instead give it two separate region_info bases, unless these were
// virtual. An interface passed here must have each of the virtuals below.
template <class Interface = region_info>
struct region_info_bridge : Interface, cpppybridge {
    std::string get_name() const override { return call<std::string>(__func__); }
    rect get_rect(const rect* default_rect) const override {
        // The reverse of the free get_rect: a null pointer becomes an empty optional, and
        // otherwise the rect is copied. The copy means that Python never holds the address of the
        // caller's rect.
        return call<rect>(__func__, default_rect ? std::optional(*default_rect) : std::nullopt);
    }
    fit_t get_fit() const override { return call<fit_t>(__func__); }
    color_t get_bgcolor() const override { return call<color_t>(__func__); }
    double get_bgopacity() const override { return call<double>(__func__); }
    bool get_transparent() const override { return call<bool>(__func__); }
    zindex_t get_zindex() const override { return call<zindex_t>(__func__); }
    bool get_showbackground() const override { return call<bool>(__func__); }
    bool is_subregion() const override { return call<bool>(__func__); }
    double get_soundlevel() const override { return call<double>(__func__); }
    sound_alignment get_soundalign() const override { return call<sound_alignment>(__func__); }
    tiling get_tiling() const override { return call<tiling>(__func__); }
    // The interface returns a bare const char*, while the string from Python is a temporary that
    // ends with this statement. The holder keeps it, so that the pointer is still valid when the
    // caller reads it. get_name needs nothing like this, as it returns a std::string by value.
    const char* get_bgimage() const override { return m_bgimage.keep(call<c_string>(__func__)); }
    rect get_crop_rect(const size& srcsize) const override { return call<rect>(__func__, srcsize); }
    double get_mediaopacity() const override { return call<double>(__func__); }
    double get_mediabgopacity() const override { return call<double>(__func__); }
    bool is_chromakey_specified() const override { return call<bool>(__func__); }
    color_t get_chromakey() const override { return call<color_t>(__func__); }
    color_t get_chromakeytolerance() const override { return call<color_t>(__func__); }
    double get_chromakeyopacity() const override { return call<double>(__func__); }

private:
    // One holder per bridge object, so two regions do not share the kept string. It goes away with
    // the bridge, and a pointer obtained from get_bgimage must not be used after that.
    result_holder<c_string> m_bgimage;
};

using destination = animation_destination;

// The getters take fromdom and the setters do not. The dim, color and opacity pairs also take
// which, to choose among several values of that kind; zindex, soundlevel and soundalign have a
// single one per region.
constexpr method_def animation_destination_methods[] = {
    method<&destination::get_region_dim>("get_region_dim", "(std::string which, bool fromdom) -> (region_dim _rv)"),
    method<&destination::get_region_color>("get_region_color", "(std::string which, bool fromdom) -> (color_t _rv)"),
    method<&destination::get_region_zindex>("get_region_zindex", "(bool fromdom) -> (zindex_t _rv)"),
    method<&destination::get_region_soundlevel>("get_region_soundlevel", "(bool fromdom) -> (double _rv)"),
    method<&destination::get_region_soundalign>("get_region_soundalign", "(bool fromdom) -> (sound_alignment _rv)"),
    method<&destination::get_region_opacity>("get_region_opacity", "(std::string which, bool fromdom) -> (double _rv)"),
    method<&destination::set_region_dim>("set_region_dim", "(std::string which, region_dim rd) -> None"),
    method<&destination::set_region_color>("set_region_color", "(std::string which, color_t clr) -> None"),
    method<&destination::set_region_zindex>("set_region_zindex", "(zindex_t z) -> None"),
    method<&destination::set_region_soundlevel>("set_region_soundlevel", "(double level) -> None"),
    method<&destination::set_region_soundalign>("set_region_soundalign", "(sound_alignment sa) -> None"),
    method<&destination::set_region_opacity>("set_region_opacity", "(std::string which, double level) -> None"),
};

// Gets the region_info overrides and the background image holder from the template, and adds only
// what animation_destination brings. The call used here is the one inherited through that base.
struct animation_destination_bridge : region_info_bridge<animation_destination> {
    region_dim get_region_dim(const std::string& which, bool fromdom) const override {
        return call<region_dim>(__func__, which, fromdom);
    }
    color_t get_region_color(const std::string& which, bool fromdom) const override {
        return call<color_t>(__func__, which, fromdom);
    }
    zindex_t get_region_zindex(bool fromdom) const override { return call<zindex_t>(__func__, fromdom); }
    double get_region_soundlevel(bool fromdom) const override { return call<double>(__func__, fromdom); }
    sound_alignment get_region_soundalign(bool fromdom) const override {
        return call<sound_alignment>(__func__, fromdom);
    }
    // Panzoom stays within C++: it has no row in the method table, and neither this getter nor its
    // setter forwards to Python. The getter returns a value-initialized region_dim_spec whatever
    // fromdom is.
    region_dim_spec get_region_panzoom(bool) const override { return {}; }
    double get_region_opacity(const std::string& which, bool fromdom) const override {
        return call<double>(__func__, which, fromdom);
    }
    void set_region_dim(const std::string& which, const region_dim& rd) override { call(__func__, which, rd); }
    void set_region_color(const std::string& which, color_t clr) override { call(__func__, which, clr); }
    void set_region_zindex(zindex_t z) override { call(__func__, z); }
    void set_region_soundlevel(double level) override { call(__func__, level); }
    void set_region_soundalign(sound_alignment sa) override { call(__func__, sa); }
    // Takes the value and drops it, so a later get_region_panzoom still returns the same empty
    // spec.
    void set_region_panzoom(const region_dim_spec&) override {}
    void set_region_opacity(const std::string& which, double level) override { call(__func__, which, level); }
};

}  // namespace

// region_info goes first because animation_destination is registered with it as base. Through that
// base, Python code holding an animation_destination can also use the region_info methods, so they
// are not repeated in the second table.
void add_region_types(PyObject* module) {
    add_interface<region_info, region_info_bridge<>>(module, "region_info", region_info_methods);
    add_interface<animation_destination, animation_destination_bridge, region_info>(module, "animation_destination",
                                                                                    animation_destination_methods);
}

}  // namespace velmora::python
