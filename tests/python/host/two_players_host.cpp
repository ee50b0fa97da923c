// Two hosts in one process, each with a renderer factory of its own, that load the plug-ins of $VELMORA_PLUGIN_DIR and
// play the two documents named by the arguments side by side, one each, to their ends. Host N's own factory, "host
// N", makes the elements of type "x-test/host-N".

#include "support/headless_player.h"
#include "typed_factory.h"
#include "velmora/common/player.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/document.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace velmora;

/// Counts the documents that have ended.
class endings : public common::player_feedback {
public:
    void wait_for(int count) {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [&] { return m_count == count; });
    }

    void document_stopped() override {
        const std::scoped_lock lock(m_mutex);
        ++m_count;
        m_ended.notify_all();
    }
    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void node_started(const lib::node_interface*) override {}
    void node_stopped(const lib::node_interface*) override {}
    void node_focussed(const lib::node_interface*) override {}

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    common::preferences::get_preferences()->m_use_plugins = true;
    endings ended;
    std::unique_ptr<lib::document> documents[2];  // which outlive the players
    test::headless_player hosts[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = std::to_string(i + 1);
        hosts[i].get_playable_factory()->add_factory(new test::typed_factory("host " + name, "x-test/host-" + name));
        hosts[i].init_plugins();
        documents[i].reset(hosts[i].create_document(net::url::from_filename(argv[i + 1])));
        if (!documents[i]) return 1;
        hosts[i].set_document(documents[i].get());
        hosts[i].set_feedback(&ended);
    }
    for (auto& host : hosts) {
        host.restart(false);
        host.play();
    }
    ended.wait_for(2);
    for (auto& host : hosts) host.close_player();
}
