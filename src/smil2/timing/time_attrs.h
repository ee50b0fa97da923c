#pragma once

#include "smil2/timing/smil_time.h"
#include "smil2/timing/time_attr_parser.h"
#include "velmora/lib/transition_info.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::smil2 {

enum dur_type : int { dt_unspecified, dt_definite, dt_indefinite, dt_media };
enum endsync_rule : int { esr_first, esr_last, esr_all, esr_media, esr_id };
enum fill_behavior : int {
    fill_remove,
    fill_freeze,
    fill_hold,
    fill_transition,
    fill_auto,
    fill_default,
    fill_inherit
};
enum restart_behavior : int {
    restart_always,
    restart_when_not_active,
    restart_never,
    restart_default,
    restart_inherit
};
enum actuate : int { actuate_onload, actuate_onrequest };

std::string repr(fill_behavior fill);
std::string repr(restart_behavior restart);
std::string repr(actuate when);

/// The timing attributes of one element, read once; any thread may ask for them. A faulty value is logged and counts
/// as absent.
class time_attrs {
public:
    using sync_list = std::vector<sync_value_struct>;

    static constexpr double indefinite_rcount = std::numeric_limits<double>::max();

    /// `n` must outlive this object.
    explicit time_attrs(const lib::node_interface* n);

    /// "no-id" for an element without one.
    std::string get_id() const;
    const std::string& get_tag() const;

    bool specified_dur() const { return m_dur_type != dt_unspecified; }
    dur_type get_dur_type() const { return static_cast<dur_type>(m_dur_type); }
    smil_time get_dur() const { return m_dur; }

    bool specified_rcount() const { return m_rare && m_rare->rcount.has_value(); }
    bool specified_rdur() const { return m_rare && m_rare->rdur.has_value(); }
    /// An absent limit on repeating is an indefinite one.
    double get_rcount() const { return m_rare ? m_rare->rcount.value_or(indefinite_rcount) : indefinite_rcount; }
    smil_time get_rdur() const { return m_rare ? m_rare->rdur.value_or(smil_time::indefinite) : smil_time::indefinite; }
    bool repeats() const { return specified_rcount() || specified_rdur(); }
    bool has_dur_specifier() const { return specified_dur() || repeats(); }
    /// Whether the attributes leave the simple duration to the media or the children.
    bool has_implicit_dur() const;

    bool specified_begin() const { return m_specified_begin; }
    bool specified_end() const { return m_specified_end; }
    const sync_list& get_begin_list() const { return m_begin_list; }
    const sync_list& get_end_list() const { return m_rare ? m_rare->end_list : no_values; }
    /// Whether an end value waits for an event, which can come at any time. A syncbase's times are known ahead.
    bool end_has_event_conditions() const;
    /// Whether "indefinite" is the only end value.
    bool end_is_indefinite() const;

    bool min_is_media() const { return m_rare && m_rare->min_media; }
    /// 0 when absent or "media".
    smil_time get_min() const { return m_rare ? m_rare->min : 0; }
    /// Indefinite when absent or "media".
    smil_time get_max() const { return m_rare ? m_rare->max : smil_time::indefinite; }

    endsync_rule get_endsync_rule() const { return static_cast<endsync_rule>(m_endsync); }
    const std::string& get_endsync_id() const;
    /// Also for the container, which alone can tell that an id names none of its children.
    void log_invalid_endsync(const std::string& text) const;

    /// With defaults and "auto" worked out: remove, freeze, hold or transition.
    fill_behavior get_fill() const { return static_cast<fill_behavior>(m_fill); }
    /// `fill`, or what "auto" means for this element.
    fill_behavior modulated_fill(fill_behavior fill) const;
    /// With defaults worked out: always, when not active or never.
    restart_behavior get_restart() const { return static_cast<restart_behavior>(m_restart); }
    actuate get_actuate() const { return static_cast<actuate>(m_actuate); }

    /// Null without a usable transition.
    const lib::transition_info* get_trans_in() const { return m_rare ? m_rare->trans_in.get() : nullptr; }
    const lib::transition_info* get_trans_out() const { return m_rare ? m_rare->trans_out.get() : nullptr; }

    /// In hundredths, and never 0.
    double get_speed() const { return m_rare ? m_rare->speed : 1.0; }
    /// Each from 0 to 1, as is their sum.
    double get_accelerate() const { return m_rare ? m_rare->accelerate : 0.0; }
    double get_decelerate() const { return m_rare ? m_rare->decelerate : 0.0; }
    bool auto_reverse() const { return m_rare && m_rare->auto_reverse; }
    bool has_time_manipulations() const;

private:
    /// What most elements leave out, made when an element has one of them.
    struct rare {
        sync_list end_list;
        std::string endsync_id;
        std::unique_ptr<const lib::transition_info> trans_in;
        std::unique_ptr<const lib::transition_info> trans_out;
        std::optional<double> rcount;
        std::optional<smil_time> rdur;
        double speed = 1.0;
        double accelerate = 0.0;
        double decelerate = 0.0;
        smil_time min = 0;
        smil_time max = smil_time::indefinite;
        bool min_media = false;
        bool auto_reverse = false;
    };

    /// The attributes that are read, by their place in a table of names.
    enum attribute_name : std::uint8_t {
        a_dur,
        a_repeat_count,
        a_repeat_dur,
        a_begin,
        a_end,
        a_min,
        a_max,
        a_endsync,
        a_fill,
        a_fill_default,
        a_restart,
        a_restart_default,
        a_actuate,
        a_trans_in,
        a_trans_out,
        a_speed,
        a_accelerate,
        a_decelerate,
        a_auto_reverse,
        attribute_name_count
    };

    static const sync_list no_values;

    void parse_dur();
    void parse_rcount();
    void parse_rdur();
    /// None when the attribute is absent.
    std::optional<sync_list> parse_sync_list(attribute_name name) const;
    void parse_min();
    void parse_max();
    void parse_endsync();
    void parse_fill();
    void parse_restart();
    void parse_actuate();
    std::unique_ptr<const lib::transition_info> parse_transition(attribute_name name) const;
    void parse_time_manipulations();
    rare& rare_attrs();

    void find_attributes();
    /// Trimmed.
    std::optional<std::string> attribute(attribute_name name) const;
    /// As the element has it; null when it has not.
    const char* raw_attribute(attribute_name name) const;
    std::optional<smil_time> parse_duration(const char* name, const std::string& text) const;
    void log_invalid(const char* name, const std::string& text) const;

    const lib::node_interface* m_node;
    sync_list m_begin_list;
    std::unique_ptr<rare> m_rare;
    smil_time m_dur = smil_time::unspecified;
    // The enumerations, in a byte each.
    std::uint8_t m_dur_type = dt_unspecified;
    std::uint8_t m_endsync = esr_last;
    std::uint8_t m_fill = fill_freeze;
    std::uint8_t m_restart = restart_always;
    std::uint8_t m_actuate = actuate_onrequest;
    bool m_specified_begin = false;
    bool m_specified_end = false;
    std::uint32_t m_present = 0;  ///< The attributes that the element has, a bit for each `attribute_name`.
};

}  // namespace velmora::smil2
