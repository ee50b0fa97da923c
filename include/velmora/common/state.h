#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/node.h"

#include <string>

namespace velmora::common {

/// The content-control settings, for the test functions of state expressions.
class VELMORA_API state_test_methods {
public:
    virtual ~state_test_methods() = default;

    virtual bool smil_audio_desc() const = 0;
    /// In bits per second.
    virtual int smil_bitrate() const = 0;
    virtual bool smil_captions() const = 0;
    virtual bool smil_component(std::string uri) const = 0;
    virtual bool smil_custom_test(std::string name) const = 0;
    virtual std::string smil_cpu() const = 0;
    /// The user's preference for the language; 0 for none.
    virtual float smil_language(std::string lang) const = 0;
    virtual std::string smil_operating_system() const = 0;
    virtual std::string smil_overdub_or_subtitle() const = 0;
    virtual bool smil_required(std::string uri) const = 0;
    virtual int smil_screen_depth() const = 0;
    virtual int smil_screen_height() const = 0;
    virtual int smil_screen_width() const = 0;
};

/// Hears of changes to state variables.
class VELMORA_API state_change_callback {
public:
    virtual ~state_change_callback() = default;

    virtual void on_state_change(const char* ref) = 0;
};

/// The SMIL State engine of one document, for one expression language. Plug-ins supply these; the player owns them.
class VELMORA_API state_component {
public:
    virtual ~state_component() = default;

    /// `stm` stays the caller's.
    virtual void register_state_test_methods(state_test_methods* stm) = 0;
    /// Takes the data model from the document's `state` element.
    virtual void declare_state(const lib::node* state) = 0;
    virtual bool bool_expression(const char* expr) = 0;
    virtual void set_value(const char* var, const char* expr) = 0;
    /// `ref` and `where` may be null.
    virtual void new_value(const char* ref, const char* where, const char* name, const char* expr) = 0;
    virtual void del_value(const char* ref) = 0;
    virtual void send(const lib::node* submission) = 0;
    /// Called by every thread that reads an attribute value template, the drawing thread included.
    virtual std::string string_expression(const char* expr) = 0;
    /// `cb` stays the caller's, and outlives the component.
    virtual void want_state_change(const char* ref, state_change_callback* cb) = 0;
};

/// Makes state engines.
class VELMORA_API state_component_factory {
public:
    virtual ~state_component_factory() = default;

    /// A new engine, owned by the caller, for the expression language `uri`; null when that is not supported.
    virtual state_component* new_state_component(const char* uri) = 0;
};

/// Asks other factories in the order in which they were added.
class VELMORA_API global_state_component_factory : public state_component_factory {
public:
    /// `sf` stays the caller's, and outlives the registry's use.
    virtual void add_factory(state_component_factory* sf) = 0;
};

/// The process-wide registry. Any thread may ask it while another adds to it; it refuses itself, with a logged error.
VELMORA_API global_state_component_factory* get_global_state_component_factory();

}  // namespace velmora::common
