/*
 * Builds a media element's alignment from two named points, one in the region's surface and one in
 * the image. A name comes from the element if it has one, or else from its region, and in both the
 * specific attribute goes before mediaAlign. The names are then decoded into positions, where a
 * regPoint element can supply the surface point and a fallback for the image point.
 */
#include "smil2/layout/media_alignment.h"

#include "common/smil_alignment.h"
#include "velmora/lib/logger.h"

namespace velmora::smil2 {
namespace {

/// The name of one of the two fix points.
class point_name {
public:
    point_name(const lib::node& element, const char* attribute) : m_element(element), m_attribute(attribute) {
        read_from(element);
        // Keeps report_unknown() to the attribute that was written: with no regPoint and a faulty
        // mediaAlign, the message names mediaAlign.
        if (m_text && !element.get_attribute(attribute)) m_attribute = "mediaAlign";
    }

    /// Does nothing once there is a name.
    void read_from(const lib::node& source) {
        // Once the first attribute has given a text, the second pass gets null, so mediaAlign
        // cannot replace it.
        for (const char* attribute : {m_attribute, "mediaAlign"})
            if (const char* text = m_text ? nullptr : source.get_attribute(attribute)) m_text = text;
    }

    explicit operator bool() const { return m_text.has_value(); }
    std::string text() const { return m_text.value_or(""); }

    void report_unknown() const {
        lib::logger::get_logger()->trace("%s: unknown %s value: %s", m_element.get_sig().c_str(), m_attribute,
                                         text().c_str());
        lib::logger::get_logger()->warn("Syntax error in SMIL document");
    }

private:
    const lib::node& m_element;
    const char* m_attribute;
    std::optional<std::string> m_text;
};

}  // namespace

std::unique_ptr<common::alignment> read_alignment(const lib::node& element, const region_tree& regions) {
    point_name registration(element, "regPoint");
    point_name align(element, "regAlign");
    if (!registration || !align) {
        const region_node* region = regions.named_region(&element);
        if (!region) return nullptr;
        registration.read_from(*region->dom_node());
        align.read_from(*region->dom_node());
        if (!registration && !align) return nullptr;
    }

    common::regpoint_spec in_surface;
    const lib::node* regpoint = nullptr;
    if (!decode_regpoint(in_surface, registration.text())) {
        // Looked up only when the name cannot be decoded directly, so a predefined name wins over
        // a regPoint element with that ID.
        regpoint = regions.regpoint(registration.text());
        if (regpoint)
            in_surface = {read_dimension(*regpoint, "left"), read_dimension(*regpoint, "top")};
        else
            registration.report_unknown();
    }

    common::regpoint_spec in_image;
    // The regPoint's own regAlign is tried after the name found above, and a complaint follows
    // only when neither can be decoded.
    if (!decode_regpoint(in_image, align.text()) &&
        !(regpoint && decode_regpoint(in_image, lib::view_of(regpoint->get_attribute("regAlign")))))
        align.report_unknown();
    // An unknown name is reported but does not prevent an alignment. The image's point is passed
    // first.
    return std::make_unique<common::smil_alignment>(in_image, in_surface);
}

}  // namespace velmora::smil2
