#pragma once

#include "velmora/lib/api.h"

#include <string>

namespace velmora::common {

/// The user's preferences. The library reads a field each time it needs it, without a lock: change them only while no
/// document loads or plays. A host that stores them derives from this class and installs its object first of all.
class VELMORA_API preferences {
public:
    /// The installed object, or else a default one, which is then installed.
    static preferences* get_preferences();
    /// Installs `p` for the rest of the process. If an object is installed already, `p` stays the caller's.
    static void set_preferences_singleton(preferences* p);

    virtual ~preferences() = default;

    /// For the host to implement and to call; each returns whether it succeeded.
    virtual bool load_preferences() { return false; }
    virtual bool save_preferences() { return false; }

    /// The name of the XML parser factory to use.
    std::string m_parser_id = "any";
    bool m_use_plugins = false;
    /// One more folder to scan for plug-ins.
    std::string m_plugin_dir;
    /// Play video frame by frame from our own data sources, rather than with the platform's movie player.
    bool m_native_video_renderer = true;
    /// Run an element's content-control tests each time it begins, rather than once for the document.
    bool m_dynamic_content_control = false;
    /// Carry RTP inside the RTSP connection, rather than over UDP.
    bool m_rtsp_over_tcp = false;
};

}  // namespace velmora::common
