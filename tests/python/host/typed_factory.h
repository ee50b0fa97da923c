#pragma once

#include "velmora/gui/none_playable.h"
#include "velmora/lib/node.h"

#include <cstdio>
#include <string>

namespace velmora::test {

/// Plays the elements of one type as the null GUI does, and says on standard output that it made each, as
/// "MAKER made ID".
class typed_factory : public gui::none::none_playable_factory {
public:
    typed_factory(std::string maker, std::string type) : m_maker(std::move(maker)), m_type(std::move(type)) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override {
        const char* const type = node->get_attribute("type");
        if (!type || type != m_type) return nullptr;
        const char* const id = node->get_attribute("id");
        std::printf("%s made %s\n", m_maker.c_str(), id ? id : "-");
        std::fflush(stdout);
        return none_playable_factory::new_playable(context, cookie, node, evp);
    }

private:
    const std::string m_maker;
    const std::string m_type;
};

}  // namespace velmora::test
