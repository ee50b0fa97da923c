/*
 * Reads the timing attributes of one element into typed values when a time_attrs is constructed. A
 * single walk records in m_present which attributes exist, and the parse methods then fetch just
 * those through raw_attribute or attribute. Values that few elements have go into a separate block
 * that rare_attrs creates on first use. Faulty text is generally logged or ignored and leaves the
 * field as it was, so a bad attribute does not stop the others from being read. Fill and restart
 * may also come from defaults on ancestors.
 */
#include "smil2/timing/time_attrs.h"

#include "lib/value_parselets.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace velmora::smil2 {
namespace {

// inherited_keyword compares these values by number: those below fill_default count as a decision.
// A new behavior that decides must therefore be numbered before it. The same holds for
// restart_default in the next table.
constexpr lib::keyword<fill_behavior> fill_names[] = {
    {"remove", fill_remove}, {"freeze", fill_freeze},   {"hold", fill_hold},       {"transition", fill_transition},
    {"auto", fill_auto},     {"default", fill_default}, {"inherit", fill_inherit},
};
constexpr lib::keyword<restart_behavior> restart_names[] = {
    {"always", restart_always},   {"whenNotActive", restart_when_not_active},
    {"never", restart_never},     {"default", restart_default},
    {"inherit", restart_inherit},
};
constexpr lib::keyword<actuate> actuate_names[] = {{"onLoad", actuate_onload}, {"onRequest", actuate_onrequest}};
constexpr lib::keyword<endsync_rule> endsync_names[] = {
    {"first", esr_first}, {"last", esr_last}, {"all", esr_all}, {"media", esr_media}};

lib::logger& log() {
    return *lib::logger::get_logger();
}

void warn_of_timing_error() {
    log().warn("Error in SMIL timing info in document");
}

/// Indexed by `time_attrs::attribute_name`.
constexpr std::string_view attribute_names[] = {
    "dur",        "repeatCount", "repeatDur",   "begin",          "end",     "min",     "max",      "endsync",
    "fill",       "fillDefault", "restart",     "restartDefault", "actuate", "transIn", "transOut", "speed",
    "accelerate", "decelerate",  "autoReverse",
};

/// A bit for each length of a name in `attribute_names`, which turns most other names away at once.
constexpr std::uint64_t attribute_name_lengths = [] {
    std::uint64_t lengths = 0;
    // "dur" has three letters and sets bit 3, which it shares with "end", "min" and "max".
    for (const std::string_view name : attribute_names) lengths |= std::uint64_t{1} << name.size();
    return lengths;
}();

bool may_be_attribute_name(std::string_view name) {
    // The size check comes first because shifting a 64-bit value by 64 or more is undefined.
    // "region" is turned away, as no name here has six letters; "src" passes and is left to the
    // full comparison.
    return name.size() < 64 && (attribute_name_lengths & (std::uint64_t{1} << name.size())) != 0;
}

/// The keyword in `text`, the element's own attribute, or else in `own_default` or in `default_name` of the nearest
/// ancestor that has one. The values from `undecided` on leave the choice to the next in line.
template <class Table, class Value>
std::optional<Value> inherited_keyword(const lib::node* n, const char* text, const char* own_default,
                                       const char* default_name, const Table& table, Value undecided) {
    const auto read = [&](const char* keyword) {
        // An unknown keyword counts as undecided, just like a missing attribute, so the search
        // goes on past it.
        return keyword ? lib::lookup(table, lib::trim_view(keyword)).value_or(undecided) : undecided;
    };
    Value value = read(text);
    if (value >= undecided) value = read(own_default);
    // The walk starts at the parent, since the element's own default has been read. With
    // fill="default", no fillDefault on the element or its parent and "hold" on the grandparent,
    // the result is hold.
    for (n = n->up(); n && value >= undecided; n = n->up()) value = read(n->get_attribute(default_name));
    return value < undecided ? std::optional(value) : std::nullopt;
}

/// "5s", "250ms" or "5", the forms of nearly every duration, without the general parser; none for any other text.
std::optional<smil_time> plain_duration(std::string_view text) {
    // 999999 seconds make 999999000 milliseconds, which a 32-bit int can hold; with a seventh
    // digit the product could overflow.
    constexpr std::size_t most_digits = 6;  // so that the milliseconds fit
    const std::size_t digits = std::ranges::find_if_not(text, lib::is_digit) - text.begin();
    if (digits == 0 || digits > most_digits) return std::nullopt;
    const int count = lib::leading_number<int>(text.substr(0, digits)).value_or(0);
    // For "12.5s" the rest is ".5s", which matches no unit below, so the text is left to the
    // general parser.
    const std::string_view unit = text.substr(digits);
    if (unit.empty() || unit == "s") return smil_time(count * 1000);
    if (unit == "ms") return smil_time(count);
    return std::nullopt;
}

double number_in(const char* text) {
    // Missing and unreadable text both give 0, which the callers treat as not given.
    return text ? lib::leading_number<double>(text).value_or(0.0) : 0.0;
}

}  // namespace

const time_attrs::sync_list time_attrs::no_values;

std::string repr(fill_behavior fill) {
    return std::string(lib::name_of(fill_names, fill));
}

std::string repr(restart_behavior restart) {
    return std::string(lib::name_of(restart_names, restart));
}

std::string repr(actuate when) {
    return std::string(lib::name_of(actuate_names, when));
}

time_attrs::time_attrs(const lib::node* n) : m_node(n) {
    // This must come first, because raw_attribute relies on m_present. The duration and the end
    // have to be read before parse_fill, as the meaning of an automatic fill depends on whether
    // they were specified.
    find_attributes();
    parse_dur();
    parse_rcount();
    parse_rdur();
    if (auto begins = parse_sync_list(a_begin)) {
        // The flag records that the attribute is there, even when none of its values could be used
        // and the list is empty.
        m_specified_begin = true;
        m_begin_list = std::move(*begins);
    }
    if (auto ends = parse_sync_list(a_end)) {
        m_specified_end = true;
        // An empty list is not stored, so that it does not create the rare block for nothing.
        if (!ends->empty()) rare_attrs().end_list = std::move(*ends);
    }
    parse_min();
    parse_max();
    parse_endsync();
    parse_fill();
    parse_restart();
    parse_actuate();
    if (auto in = parse_transition(a_trans_in)) rare_attrs().trans_in = std::move(in);
    if (auto out = parse_transition(a_trans_out)) rare_attrs().trans_out = std::move(out);
    parse_time_manipulations();
}

time_attrs::rare& time_attrs::rare_attrs() {
    // Call this only to store something: a reader should test m_rare, as get_endsync_id does, and
    // not allocate the block.
    if (!m_rare) m_rare = std::make_unique<rare>();
    return *m_rare;
}

const std::string& time_attrs::get_endsync_id() const {
    // The result is a reference, so the empty string must outlive the call.
    static const std::string none;
    return m_rare ? m_rare->endsync_id : none;
}

std::string time_attrs::get_id() const {
    const char* id = m_node->get_attribute("id");
    return id ? id : "no-id";
}

const std::string& time_attrs::get_tag() const {
    return m_node->get_local_name();
}

bool time_attrs::has_implicit_dur() const {
    // With a dur, only "media" makes the duration implicit. Without one it is implicit too, unless
    // there is an end and no repeat.
    if (specified_dur()) return get_dur_type() == dt_media;
    return repeats() || !specified_end();
}

bool time_attrs::end_has_event_conditions() const {
    return std::ranges::any_of(get_end_list(), [](const sync_value_struct& value) {
        // What remains are events, repeats, access keys, markers and state changes, whose times
        // are not known from the document alone. Wallclock values never get into the list, as
        // their parser returns false.
        return value.type != sv_offset && value.type != sv_syncbase && value.type != sv_indefinite;
    });
}

bool time_attrs::end_is_indefinite() const {
    const sync_list& ends = get_end_list();
    // An "indefinite" that stands beside other values does not count.
    return ends.size() == 1 && ends.front().type == sv_indefinite;
}

fill_behavior time_attrs::modulated_fill(fill_behavior fill) const {
    if (fill != fill_auto) return fill;
    // An automatic fill removes the element if a duration or an end was specified, and freezes it
    // otherwise.
    return has_dur_specifier() || specified_end() ? fill_remove : fill_freeze;
}

bool time_attrs::has_time_manipulations() const {
    // Exact comparison works because parse_time_manipulations gives exactly 1.0 for a speed of
    // one: 100 hundredths divided by 100.
    return get_speed() != 1.0 || get_accelerate() != 0.0 || get_decelerate() != 0.0 || auto_reverse();
}

void time_attrs::parse_dur() {
    const auto text = attribute(a_dur);
    if (!text) return;
    if (*text == "media") {
        m_dur_type = dt_media;
    } else if (*text == "indefinite") {
        m_dur_type = dt_indefinite;
        m_dur = smil_time::indefinite;
    } else if (const auto dur = parse_duration("dur", *text)) {
        m_dur_type = dt_definite;
        m_dur = *dur;
    }
}

void time_attrs::parse_rcount() {
    const auto text = attribute(a_repeat_count);
    if (!text) return;
    lib::number_p number;
    if (*text == "indefinite")
        rare_attrs().rcount = indefinite_rcount;
    else if (lib::parse_prefix(number, *text) > 0 && number.m_result >= 0)
        rare_attrs().rcount = number.m_result;
    else
        log_invalid("repeatCount", *text);
}

void time_attrs::parse_rdur() {
    const auto text = attribute(a_repeat_dur);
    if (!text) return;
    const std::optional<smil_time> rdur =
        *text == "indefinite" ? smil_time::indefinite : parse_duration("repeatDur", *text);
    if (rdur) rare_attrs().rdur = rdur;
}

// No result means that the attribute is absent, while an empty list means that it had no usable
// value. Faulty values are dropped one by one: "2s; 3x; intro.end" gives two entries.
std::optional<time_attrs::sync_list> time_attrs::parse_sync_list(attribute_name name) const {
    const auto text = attribute(name);
    if (!text) return std::nullopt;
    // The parser wants a C string. The data of attribute_names is terminated because its views are
    // made from whole literals, and new entries must keep to that.
    const time_attr_parser parser(m_node, attribute_names[name].data(), &log());
    sync_list values;
    for (const std::string_view piece : lib::split_trim(*text, ';')) {
        // A fresh struct for each piece keeps the fields of one value from leaking into the next.
        sync_value_struct value;
        if (parser.parse_sync(std::string(piece), value)) values.push_back(std::move(value));
    }
    return values;
}

void time_attrs::parse_min() {
    const auto text = attribute(a_min);
    if (!text) return;
    if (*text == "media") {
        rare_attrs().min_media = true;
    } else if (const auto min = parse_duration("min", *text)) {
        rare_attrs().min = *min;
    }
}

void time_attrs::parse_max() {
    const auto text = attribute(a_max);
    // Both keywords set no limit of their own, so max keeps its initial value.
    if (!text || *text == "media" || *text == "indefinite") return;
    if (const auto max = parse_duration("max", *text)) rare_attrs().max = *max;
}

void time_attrs::parse_endsync() {
    const auto text = attribute(a_endsync);
    if (!text) return;
    lib::xml_name_p name;
    // Keywords are tried before ids, so an element whose id is "last" cannot be named here.
    if (const auto rule = lib::lookup(endsync_names, *text)) {
        m_endsync = *rule;
    } else if (lib::parse_prefix(name, *text) == std::ssize(*text)) {
        m_endsync = esr_id;
        rare_attrs().endsync_id = *text;
    } else {
        log_invalid_endsync(*text);
    }
}

void time_attrs::log_invalid_endsync(const std::string& text) const {
    log().trace("invalid endsync attr [%s] for %s[%s]", text.c_str(), get_tag().c_str(), get_id().c_str());
    warn_of_timing_error();
}

void time_attrs::parse_fill() {
    const auto fill = inherited_keyword(m_node, raw_attribute(a_fill), raw_attribute(a_fill_default), "fillDefault",
                                        fill_names, fill_default);
    // If neither the element nor an ancestor decides, the fill is treated as "auto" and resolved
    // in the same way.
    m_fill = modulated_fill(fill.value_or(fill_auto));
}

void time_attrs::parse_restart() {
    const auto restart = inherited_keyword(m_node, raw_attribute(a_restart), raw_attribute(a_restart_default),
                                           "restartDefault", restart_names, restart_default);
    // Without a decision anywhere, the element may always restart.
    m_restart = restart.value_or(restart_always);
}

void time_attrs::parse_actuate() {
    if (const auto text = attribute(a_actuate))
        m_actuate = lib::lookup(actuate_names, *text).value_or(static_cast<actuate>(m_actuate));
}

std::unique_ptr<const lib::transition_info> time_attrs::parse_transition(attribute_name which) const {
    const char* const name = attribute_names[which].data();
    const auto id = attribute(which);
    if (!id) return nullptr;
    const lib::node_context* document = m_node->get_context();
    std::unique_ptr<const lib::transition_info> info(
        lib::transition_info::from_node(document ? document->get_node(*id) : nullptr));
    // A transition must last longer than zero to be used. Otherwise the caller gets null and does
    // not touch the rare block.
    if (info && info->m_dur > 0) return info;

    if (info)
        log().trace("%s[%s] the specified %s element has invalid dur", get_tag().c_str(), get_id().c_str(), name);
    else
        log().trace("%s[%s] failed to locate %s element: [%s]", get_tag().c_str(), get_id().c_str(), name, id->c_str());
    log().warn("Error in SMIL transition info in document");
    return nullptr;
}

void time_attrs::parse_time_manipulations() {
    double speed = 1.0;
    if (const double given = number_in(raw_attribute(a_speed)); given != 0.0) {
        constexpr double most_hundredths = std::numeric_limits<std::uint32_t>::max();
        // The speed is kept in whole hundredths, with at least one so that it never becomes 0:
        // 0.333 gives 0.33 and 0.001 gives 0.01. The sign is put back afterwards, so -1.5 becomes
        // 150 hundredths and then -1.5 again.
        const double hundredths = std::clamp(std::round(std::abs(given) * 100), 1.0, most_hundredths);
        speed = std::copysign(hundredths / 100, given);
    }
    double accelerate = std::clamp(number_in(raw_attribute(a_accelerate)), 0.0, 1.0);
    double decelerate = std::clamp(number_in(raw_attribute(a_decelerate)), 0.0, 1.0);
    // The two phases share one duration and cannot fill more than all of it. With 0.7 and 0.6 the
    // sum is 1.3, so both are dropped and neither is scaled down.
    if (accelerate + decelerate > 1.0) accelerate = decelerate = 0.0;
    const bool auto_reverse = lib::view_of(raw_attribute(a_auto_reverse)) == "true";
    // An element without manipulations stops here and creates no rare block.
    if (speed == 1.0 && accelerate == 0.0 && decelerate == 0.0 && !auto_reverse) return;
    rare& manipulated = rare_attrs();
    manipulated.speed = speed;
    manipulated.accelerate = accelerate;
    manipulated.decelerate = decelerate;
    manipulated.auto_reverse = auto_reverse;
}

/// One walk of the element's attributes, as most elements have few of those that are read here.
void time_attrs::find_attributes() {
    // The position of a name is also its enumerator and its bit in m_present, so the table and the
    // enumeration must stay in step and fit into 32 bits.
    static_assert(std::size(attribute_names) == attribute_name_count && attribute_name_count <= 32);
    const bool named = m_node->visit_attribute_names([this](std::string_view name) {
        if (!may_be_attribute_name(name)) return;
        const auto found = std::ranges::find(attribute_names, name);
        if (found != std::end(attribute_names)) m_present |= 1U << (found - std::begin(attribute_names));
    });
    // If the node could not report its names, each bit is set, and raw_attribute then asks the
    // node for every attribute it needs.
    if (!named) m_present = ~0U;
}

std::optional<std::string> time_attrs::attribute(attribute_name name) const {
    const char* text = raw_attribute(name);
    // An attribute that is present but blank gives an empty string, not an empty optional, so the
    // parsers can tell it from a missing one.
    return text ? std::optional(lib::trim(text)) : std::nullopt;
}

const char* time_attrs::raw_attribute(attribute_name name) const {
    // "begin" is entry 3, so its bit has the value 8. A clear bit saves the lookup in the node.
    return m_present & (1U << name) ? m_node->get_attribute(attribute_names[name].data()) : nullptr;
}

std::optional<smil_time> time_attrs::parse_duration(const char* name, const std::string& text) const {
    // The quick path covers whole seconds and milliseconds; other clock values go to the general
    // parser, whose result is saturated to what smil_time can hold. Negative durations are
    // refused.
    if (const auto plain = plain_duration(text)) return plain;
    lib::clock_value_p clock;
    if (lib::parse_prefix(clock, text) > 0 && clock.m_result >= 0) return smil_time::saturated(clock.m_result);
    log_invalid(name, text);
    return std::nullopt;
}

void time_attrs::log_invalid(const char* name, const std::string& text) const {
    log().trace("<%s id=\"%s\" %s=\"%s\">: invalid %s attr", get_tag().c_str(), get_id().c_str(), name, text.c_str(),
                name);
    warn_of_timing_error();
}

}  // namespace velmora::smil2
