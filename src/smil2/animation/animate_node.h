#pragma once

#include "smil2/timing/time_node.h"

#include <memory>

namespace velmora::common {
class animation_destination;
}

namespace velmora::smil2 {

class animate_attrs;
struct animate_registers;

/// The time node of an animation element. By itself it changes nothing; its subclasses animate an attribute.
class animate_node : public time_node {
public:
    /// The node that fits element `n`, owned by the caller; never null. `default_target` may be null.
    static animate_node* new_instance(time_node_context* ctx, const lib::node_interface* n,
                                      const lib::node_interface* default_target);

    animate_node(time_node_context* ctx, const lib::node_interface* n, std::unique_ptr<const animate_attrs> attrs);
    ~animate_node() override;

    const animate_attrs& get_animate_attrs() const { return *m_aattrs; }

    /// Called at the begin of each interval, before the engine hears of it. A tick may be running on another thread.
    virtual void prepare_interval() {}
    /// Loads the document's value of the attribute into its register.
    virtual void read_dom_value(common::animation_destination*, animate_registers&) const {}
    /// Writes the attribute's register to the destination. False when nothing was written.
    virtual bool set_animated_value(common::animation_destination*, animate_registers&) const { return false; }
    /// Applies the value that this animation has now to the attribute's register.
    virtual void apply_self_effect(animate_registers&) const {}
    /// Undoes `set_animated_value`. False when nothing was written.
    virtual bool restore_dom_value(common::animation_destination* dest) const;
    virtual bool has_effect() const { return false; }

protected:
    struct interval_timing;

    interval_timing get_interval_timing();

private:
    const std::unique_ptr<const animate_attrs> m_aattrs;
};

}  // namespace velmora::smil2
