// Serves a GStreamer pipeline as /media on a free port of the loopback interface, until it is killed. It prints the
// port, and then a line for each request and, when asked, for each goodbye of a stream.

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

char* g_refused = nullptr;
char* g_unanswered = nullptr;
char* g_password = nullptr;
char* g_replaced = nullptr;
char* g_replacement = nullptr;
gboolean g_without_range = FALSE;
gboolean g_tell_goodbye = FALSE;

constexpr GOptionEntry options[] = {
    {"refuse", 0, 0, G_OPTION_ARG_STRING, &g_refused, "Answer this method with an error", "METHOD"},
    {"hang-at", 0, 0, G_OPTION_ARG_STRING, &g_unanswered, "Never answer this method", "METHOD"},
    {"password", 0, 0, G_OPTION_ARG_STRING, &g_password, "Admit only \"user\", with this password", "TEXT"},
    {"replace", 0, 0, G_OPTION_ARG_STRING, &g_replaced, "Replace what matches in the description", "REGEX"},
    {"with", 0, 0, G_OPTION_ARG_STRING, &g_replacement, "What replaces it", "TEXT"},
    {"without-range", 0, 0, G_OPTION_ARG_NONE, &g_without_range, "Do not say where a PLAY begins", nullptr},
    {"tell-goodbye", 0, 0, G_OPTION_ARG_NONE, &g_tell_goodbye, "Print \"BYE\" when a stream sends its goodbye",
     nullptr},
    {},
};

GstRTSPStatusCode on_request(GstRTSPClient*, GstRTSPContext* context, gpointer) {
    const char* method = gst_rtsp_method_as_text(context->method);
    std::string line = method;
    for (const auto field : {GST_RTSP_HDR_RANGE, GST_RTSP_HDR_TRANSPORT, GST_RTSP_HDR_USER_AGENT}) {
        char* value = nullptr;
        if (gst_rtsp_message_get_header(context->request, field, &value, 0) == GST_RTSP_OK)
            line += std::string(" ") + value;
    }
    std::puts(line.c_str());
    while (g_strcmp0(method, g_unanswered) == 0) g_usleep(G_USEC_PER_SEC);
    return g_strcmp0(method, g_refused) == 0 ? GST_RTSP_STS_FORBIDDEN : GST_RTSP_STS_OK;
}

void on_response(GstRTSPClient*, GstRTSPContext*, GstRTSPMessage* response, gpointer) {
    if (g_without_range) gst_rtsp_message_remove_header(response, GST_RTSP_HDR_RANGE, -1);

    guint8* body = nullptr;
    guint size = 0;
    gst_rtsp_message_get_body(response, &body, &size);
    if (size == 0 || !g_replaced || !g_replacement) return;
    const std::string sdp = std::regex_replace(std::string(body, body + size), std::regex(g_replaced), g_replacement);
    gst_rtsp_message_set_body(response, reinterpret_cast<const guint8*>(sdp.data()), sdp.size());
}

void on_client(GstRTSPServer*, GstRTSPClient* client, gpointer) {
    for (const char* signal :
         {"pre-describe-request", "pre-setup-request", "pre-play-request", "pre-pause-request", "pre-teardown-request"})
        g_signal_connect(client, signal, G_CALLBACK(on_request), nullptr);
    g_signal_connect(client, "send-message", G_CALLBACK(on_response), nullptr);
}

gboolean on_sending_rtcp(GObject*, GstBuffer* buffer, gboolean, gpointer) {
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    if (!gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp)) return FALSE;
    GstRTCPPacket packet;
    for (bool more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
         more = gst_rtcp_packet_move_to_next(&packet))
        if (gst_rtcp_packet_get_type(&packet) == GST_RTCP_TYPE_BYE) std::puts("BYE");
    gst_rtcp_buffer_unmap(&rtcp);
    return FALSE;
}

void on_prepared(GstRTSPMedia* media, gpointer) {
    for (guint index = 0; index < gst_rtsp_media_n_streams(media); ++index) {
        GObject* session = gst_rtsp_stream_get_rtpsession(gst_rtsp_media_get_stream(media, index));
        g_signal_connect(session, "on-sending-rtcp", G_CALLBACK(on_sending_rtcp), nullptr);
        g_object_unref(session);
    }
}

void on_media(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer) {
    g_signal_connect(media, "prepared", G_CALLBACK(on_prepared), nullptr);
}

void require_password(GstRTSPServer* server, GstRTSPMediaFactory* factory) {
    GstRTSPAuth* auth = gst_rtsp_auth_new();
    gst_rtsp_auth_add_basic(auth, gst_rtsp_auth_make_basic("user", g_password),
                            gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "user", nullptr));
    gst_rtsp_server_set_auth(server, auth);
    gst_rtsp_media_factory_add_role(factory, "user", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                    GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
}

}  // namespace

// Takes the place of GStreamer's function, which waits. The server calls that with a stream locked, for a sample that a
// seek may just have flushed away, and then never answers the PLAY.
GstSample* gst_app_sink_pull_sample(GstAppSink* sink) {
    return gst_app_sink_try_pull_sample(sink, 0);
}

int main(int argc, char** argv) {
    GOptionContext* parser = g_option_context_new("PIPELINE");
    g_option_context_add_main_entries(parser, options, nullptr);
    if (!g_option_context_parse(parser, &argc, &argv, nullptr) || argc != 2) {
        std::fputs(g_option_context_get_help(parser, TRUE, nullptr), stderr);
        return 2;
    }
    gst_init(nullptr, nullptr);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, argv[1]);

    GstRTSPServer* server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, "0");
    if (g_password) require_password(server, factory);
    if (g_tell_goodbye) g_signal_connect(factory, "media-configure", G_CALLBACK(on_media), nullptr);
    gst_rtsp_mount_points_add_factory(gst_rtsp_server_get_mount_points(server), "/media", factory);
    g_signal_connect(server, "client-connected", G_CALLBACK(on_client), nullptr);
    if (gst_rtsp_server_attach(server, nullptr) == 0) return 1;

    std::printf("%d\n", gst_rtsp_server_get_bound_port(server));
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
