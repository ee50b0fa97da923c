#include "velmora/lib/document.h"

#include "lib/nscontext.h"
#include "lib/smil_namespaces.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/http_server.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/program.h"
#include "velmora/common/factories.h"
#include "velmora/common/state.h"
#include "velmora/net/file_datasource.h"

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace velmora::lib {
namespace {

using test::parse_document;

int occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

/// Evaluates "count" to a number that rises with each call, and any other expression to itself in parentheses.
struct echo_state : common::state_component {
    std::string string_expression(const char* expr) override {
        return expr == std::string("count") ? std::to_string(++count) : '(' + std::string(expr) + ')';
    }
    void register_state_test_methods(common::state_test_methods*) override {}
    void declare_state(const node*) override {}
    bool bool_expression(const char*) override { return true; }
    void set_value(const char*, const char*) override {}
    void new_value(const char*, const char*, const char*, const char*) override {}
    void del_value(const char*) override {}
    void send(const node*) override {}
    void want_state_change(const char*, common::state_change_callback*) override {}

    std::atomic<int> count = 0;
};

struct loaders : testing::Test {
    loaders() {
        factories.init_factories();
        sources.add_raw_factory(net::create_posix_datasource_factory());
        factories.set_datasource_factory(&sources);
    }

    std::unique_ptr<document> from_file(const std::string& file) {
        return std::unique_ptr<document>(document::create_from_file(&factories, file));
    }
    std::unique_ptr<document> from_url(const std::string& file) {
        return std::unique_ptr<document>(document::create_from_url(&factories, net::url::from_filename(file)));
    }

    net::datasource_factory sources;
    common::factories factories;
    test::temp_folder folder;
    test::log_capture log;
};

TEST_F(loaders, urls_in_a_document_resolve_against_its_own) {
    const auto file = folder.write("a.smil", "<smil><img id='i' src='pics/i.png' far='rtsp://host/v'/></smil>");
    for (const auto& doc : {from_file(file), from_url(file)}) {
        ASSERT_NE(doc, nullptr);
        const node* img = doc->get_node("i");
        EXPECT_EQ(img->get_url("src").get_file(), folder.path() / "pics/i.png");
        EXPECT_EQ(img->get_url("far").get_host(), "host");
        EXPECT_EQ(img->get_url("absent").get_url(), "");
    }
}

TEST_F(loaders, bad_text_gives_an_error_and_no_document) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Error parsing document"},
        {"<smil><body>", "Error parsing document"},
        {"<smil/><smil/>", "Error parsing document"},
        {"\x89PNG\r\n", "Error parsing document"},
        {"<svg/>", "Not a SMIL document"},
        {"<smil xmlns='urn:other'/>", "Not a SMIL document"},
    };
    for (const auto& [text, message] : cases) {
        log.clear();
        const auto file = folder.write("test.smil", text);
        EXPECT_FALSE(from_file(file) || from_url(file) || parse_document(text)) << text;
        EXPECT_EQ(log.count(std::string("test.smil: ") + message), 3) << log.text();
    }

    log.clear();
    const auto file = folder.write("test.smil", "<smil>\n<body></smil>");
    EXPECT_FALSE(from_file(file) || from_url(file));
    EXPECT_EQ(log.count("WARN\t"), 2) << log.text();
    EXPECT_EQ(log.count("test.smil, line 2, column 8: Parse error: mismatched tag\n"), 2) << log.text();
}

TEST_F(loaders, what_cannot_be_read_gives_one_error_and_no_document) {
    const std::pair<std::string, const char*> cases[] = {
        {folder.path() / "missing.smil", ": No such file or directory\n"},
        {folder.path(), ": Cannot open, not a regular file\n"},
        {folder.make_pipe("pipe"), ": Cannot open, not a regular file\n"},
    };
    std::fstream writer(cases[2].first);  // that stays silent; for reading too, or opening would wait
    for (const auto& [file, reason] : cases) {
        log.clear();
        EXPECT_FALSE(from_file(file) || from_url(file)) << file;
        EXPECT_EQ(log.count("ERROR\t" + file + reason), 1) << log.text();
        EXPECT_EQ(log.count("ERROR\t" + repr(net::url::from_filename(file)) + reason), 1) << log.text();
        EXPECT_EQ(log.count("ERROR\t"), 2) << log.text();
    }

    EXPECT_EQ(document::create_from_url(&factories, net::url("none://me:secret@host/a.smil")), nullptr);
    EXPECT_FALSE(log.contains("secret"));
}

TEST(document, an_absolute_path_stays_on_the_documents_host) {
    const auto doc = parse_document("<smil src='/abs.png'/>");
    doc->set_src_url(net::url("http://host:81/dir/a.smil"));
    EXPECT_EQ(doc->get_root()->get_url("src").get_url(), "http://host:81/abs.png");
}

TEST(document, from_elsewhere_names_no_local_file) {
    const struct {
        const char *document, *reference, *resolved;
        bool barred;
    } cases[] = {
        {"http://h/d.smil", "file:///etc/passwd", "file:///etc/passwd", true},
        {"https://h/d.smil", "FILE://localhost/etc/passwd", "file:///etc/passwd", true},
        {"data:,<smil/>", "file:///etc/passwd", "file:///etc/passwd", true},
        {"http://h/d.smil", "/etc/passwd", "http://h:80/etc/passwd", false},
        {"http://h/d.smil", "a.png", "http://h:80/a.png", false},
        {"file:///d.smil", "file:///etc/passwd", "file:///etc/passwd", false},
        {"", "file:///etc/passwd", "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        const auto doc = parse_document("<smil src='" + std::string(c.reference) + "'/>");
        doc->set_src_url(net::url(c.document));
        const net::url resolved = doc->get_root()->get_url("src");
        EXPECT_EQ(resolved.get_url(), c.resolved) << c.document << ' ' << c.reference;
        EXPECT_EQ(resolved.is_barred_file(), c.barred) << c.document << ' ' << c.reference;
        EXPECT_EQ(resolved.is_openable_file(), resolved.is_local_file() && !c.barred) << c.reference;
    }
}

TEST(document, from_a_server_plays_without_its_local_files) {
    const test::temp_folder folder;
    std::filesystem::create_symlink(test::media_file("tone.wav"), folder.path() / "tone.wav");
    const std::string local = "file://" + (folder.path() / "tone.wav").string();
    folder.write("show.smil", test::smil_text("<par><video id='v' src='" + local + "'/><audio id='a' src='" + local +
                                              "'/><audio id='near' src='tone.wav' clipEnd='0.5s'/></par>"));
    const test::http_server server(folder.path());
    const test::program_result result = test::run_program(
        {test::build_dir() / "bin/velmora-play", "--gui", "none", "--trace", server.url_of("show.smil")},
        {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(occurrences(result.err, "ERROR\t"), 2) << result.err;
    EXPECT_EQ(occurrences(result.err, local + ": Cannot open a local file for a document from elsewhere"), 2);
    // A sound's end is reported up to the device's lead, 23 ms, before it is heard; and it plays whole from its start,
    // so it ends later by as long as it took to open.
    EXPECT_THAT(result.out,
                testing::ContainsRegex("(47[7-9]|4[89][0-9]|[5-9][0-9][0-9]|1[0-9][0-9][0-9]) stop audio near"));
}

TEST(document, deep_nesting_does_not_overflow_the_stack) {
    constexpr unsigned depth = 100'000;
    std::string text = "<smil>";
    for (const char* tag : {"<par>", "</par>"})
        for (unsigned i = 0; i < depth; ++i) text += tag;
    const auto doc = parse_document(text + "</smil>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::unique_ptr<node>(doc->get_root()->clone())->size(), depth + 1);
}

TEST(document, only_supported_namespaces_count_as_smil) {
    for (const std::string uri : {"http://www.w3.org/TR/REC-smil", "http://www.w3.org/2001/SMIL20/",
                                  "http://www.w3.org/2005/SMIL21/Mobile", "http://www.w3.org/ns/SMIL"})
        EXPECT_NE(parse_document("<smil xmlns='" + uri + "'/>"), nullptr) << uri;

    const char* text = "<smil xmlns:t='http://www.w3.org/2008/SMIL30/BasicText' xmlns:x='urn:x'><x:par/></smil>";
    const auto doc = parse_document(text);
    EXPECT_EQ(doc->get_root()->down()->get_local_name(), "urn:x:par");
    EXPECT_EQ(doc->get_namespace_prefix("urn:x"), "x");
    EXPECT_EQ(doc->get_namespace_prefix("urn:y"), "");
    EXPECT_TRUE(doc->is_supported_prefix("t"));
    for (const char* other : {"x", "undeclared", "http://www.w3.org/2001/SMIL20/BasicText"})
        EXPECT_FALSE(doc->is_supported_prefix(other)) << other;

    nscontext::cleanup();
    nscontext::add_supported_namespace("urn:x");
    EXPECT_NE(parse_document(text)->locate_node("par"), nullptr);
    EXPECT_TRUE(doc->is_supported_prefix("t"));
    nscontext::cleanup();
    EXPECT_FALSE(doc->is_supported_prefix("x"));
}

/// What each version of SMIL publishes: its own namespaces, then the names that follow its base URI.
struct publication {
    const char* version;
    std::size_t count;
    std::vector<std::string> namespaces;
    const char* base;
    std::string names;
};

std::set<std::string> published(const publication& p) {
    std::set<std::string> uris(p.namespaces.begin(), p.namespaces.end());
    std::istringstream names(p.names);
    for (std::string name; names >> name;) uris.insert(p.base + (name == "-" ? "" : name));
    return uris;
}

TEST(document, supports_the_namespaces_that_smil_publishes) {
    const std::string smil20_modules =
        " AccessKeyTiming AudioLayout BasicAnimation BasicContentControl BasicInlineTiming BasicLayout BasicLinking"
        " BasicMedia BasicTimeContainers BasicTransitions BrushMedia CustomTestAttributes EventTiming FillDefault"
        " InlineTransitions LinkingAttributes MediaAccessibility MediaClipMarkers MediaClipping MediaDescription"
        " MediaMarkerTiming MediaParam Metainformation MinMaxTiming MultiArcTiming MultiWindowLayout ObjectLinking"
        " PrefetchControl RepeatTiming RepeatValueTiming RestartDefault RestartTiming SkipContentControl"
        " SplineAnimation Structure SyncbaseTiming SyncBehavior SyncBehaviorDefault SyncMaster TimeContainerAttributes"
        " TimeManipulations TransitionModifiers WallclockTiming NestedTimeContainers SMIL20DeprecatedFeatures";
    const publication publications[] = {
        {"1.0", 1, {"http://www.w3.org/TR/REC-smil"}, "", ""},
        {"2.0",
         51,
         {},
         "http://www.w3.org/2001/SMIL20/",
         "- Language HostLanguage IntegrationSet ExclTimeContainers HierarchicalLayout" + smil20_modules},
        {"2.1",
         59,
         {},
         "http://www.w3.org/2005/SMIL21/",
         "- Language Mobile ExtendedMobile HostLanguage IntegrationSet AlignmentLayout BackgroundTilingLayout"
         " BasicExclTimeContainers BasicPriorityClassContainers FullScreenTransitionEffects OverrideLayout"
         " SubRegionLayout SMIL10DeprecatedFeatures" +
             smil20_modules},
        {"3.0",
         66,
         {"http://www.w3.org/2006/SMIL30/WD/", "http://www.w3.org/ns/SMIL"},
         "http://www.w3.org/2008/SMIL30/",
         "AccessKeyTiming AlignmentLayout AudioLayout BackgroundTilingLayout BasicAnimation BasicContentControl"
         " BasicExclTimeContainers BasicInlineTiming BasicLayout BasicLinking BasicMedia BasicPriorityClassContainers"
         " BasicText BasicTimeContainers BasicTransitions BrushMedia CustomTestAttributes DOMTimingMethods EventTiming"
         " FillDefault FullScreenTransitionEffects Identity InlineTransitions LinkingAttributes MediaAccessibility"
         " MediaClipMarkers MediaClipping MediaDescription MediaMarkerTiming MediaOpacity MediaPanZoom MediaParam"
         " MediaRenderAttributes Metainformation MinMaxTiming MultiArcTiming MultiWindowLayout ObjectLinking"
         " OverrideLayout PrefetchControl RepeatTiming RepeatValueTiming RequiredContentControl RestartDefault"
         " RestartTiming SkipContentControl SplineAnimation StateInterpolation StateSubmission StateTest Structure"
         " StructureLayout SubRegionLayout SyncBehavior SyncBehaviorDefault SyncMaster SyncbaseTiming TextMotion"
         " TextStyling TimeContainerAttributes TimeManipulations TransitionModifiers UserState WallclockTiming"},
    };
    std::set<std::string> all;
    for (const publication& p : publications) {
        const std::vector<std::string> uris = published_namespaces(p.version);
        EXPECT_EQ(std::set<std::string>(uris.begin(), uris.end()), published(p)) << p.version;
        EXPECT_EQ(uris.size(), p.count) << p.version;
        for (const std::string& uri : uris) EXPECT_TRUE(nscontext::is_supported_namespace(uri)) << uri;
        all.insert(uris.begin(), uris.end());
    }
    EXPECT_EQ(all.size(), 177U);
    EXPECT_EQ(published_namespaces("3.0").front(), "http://www.w3.org/2006/SMIL30/WD/");
    EXPECT_TRUE(nscontext::is_supported_namespace("http://www.w3.org/2008/SMIL30/StateTest"));
    EXPECT_FALSE(nscontext::is_supported_namespace("http://www.w3.org/2008/SMIL30/"));
}

TEST(document, the_first_element_keeps_an_id) {
    const test::log_capture log;
    const auto doc = parse_document("<smil><par id='a'/><seq id='a'/><excl id=''/></smil>");
    EXPECT_EQ(doc->get_node("a")->get_local_name(), "par");
    EXPECT_EQ(doc->get_node(""), nullptr);
    EXPECT_EQ(log.count("Duplicate id: a"), 1);

    delete doc->locate_node("par");
    doc->tree_changed();
    EXPECT_EQ(doc->get_node("a")->get_local_name(), "seq");
}

TEST(document, a_detached_tree_outlives_it) {
    auto doc = parse_document("<smil><body/></smil>");
    const std::unique_ptr<node> root(doc->get_root(true));
    EXPECT_EQ(doc->get_root(), nullptr);
    doc.reset();
    EXPECT_EQ(root->size(), 2u);
}

TEST(document, reads_the_custom_tests_of_its_head) {
    const auto doc = parse_document(test::smil_text("<customTest id='misplaced'/>", R"(<customAttributes>
        <customTest id='MyTest' title='Mine' uid='u' defaultState='true' override='visible'/>
        <group><customTest id='other' defaultState='True'/></group>
        <customTest defaultState='true'/></customAttributes>)"));
    const auto& tests = doc->get_custom_tests();
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_THAT(tests.at("mytest"), testing::FieldsAre("mytest", "Mine", true, true, "u"));
    EXPECT_THAT(tests.at("other"), testing::FieldsAre("other", "", false, false, ""));
}

TEST(templates, are_evaluated_once_there_is_a_state_engine) {
    const auto doc = parse_document("<smil a='{x}'/>");
    EXPECT_STREQ(doc->get_root()->get_attribute("a"), "{x}");
    echo_state state;
    doc->set_state(&state);
    EXPECT_STREQ(doc->get_root()->get_attribute("a"), "(x)");
    EXPECT_EQ(doc->apply_avt("a", "1{x}2{}{y{z}3"), "1(x)2()(y{z)3");

    const test::log_capture log;
    for (const char* unmatched : {"{x", "x}", "}{", "{x}}"}) EXPECT_EQ(doc->apply_avt("a", unmatched), unmatched);
    EXPECT_EQ(log.count("Unmatched {} in a="), 4);
}

TEST(templates, a_result_survives_equal_results_and_other_threads) {
    const auto doc = parse_document("<smil same='{long enough for the heap}' changing='{count}'/>");
    echo_state state;
    doc->set_state(&state);
    const node* root = doc->get_root();

    const char* same = root->get_attribute("same");
    const char* first = root->get_attribute("changing");
    {
        const auto read = [root] {
            for (int i = 0; i < 100; ++i) EXPECT_STRNE(root->get_attribute("changing"), "1");
        };
        const std::jthread readers[] = {std::jthread(read), std::jthread(read)};
        EXPECT_EQ(root->get_attribute("same"), same);
    }
    EXPECT_STREQ(first, "1");
    EXPECT_STREQ(root->get_attribute("changing"), "202");
}

}  // namespace
}  // namespace velmora::lib
