/*
 * Checks the way from XML text to a node tree: the builder, the handler that creates nodes, the
 * parser and the factory that picks a parser. Parser events go to a content handler and errors to
 * an error handler, which may be the same object. The tests cover joining and collapsing text,
 * namespaces, input read in pieces, and what remains after an error or an exception.
 */
#include "velmora/lib/tree_builder.h"

#include "lib/smil_handler.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/node_impl.h"
#include "velmora/lib/parser_factory.h"

#include <gmock/gmock.h>

namespace velmora::lib {
namespace {

/// The data nodes of the builder's tree, each in brackets.
std::string texts(const tree_builder& builder) {
    std::string result;
    // A walk yields each node twice, so just the entering step is counted.
    for (const auto [entering, n] : walk(builder.get_tree()))
        if (entering && n->is_data_node()) result += '[' + n->get_data() + ']';
    return result;
}

bool parse(std::string_view xml, sax_content_handler* content, sax_error_handler* errors) {
    const std::unique_ptr<xml_parser> parser(global_parser_factory::get_parser_factory()->new_parser(content, errors));
    return parser->parse(xml.data(), xml.size(), true);
}

TEST(tree_builder, a_run_of_text_is_joined_and_then_collapsed) {
    // A comment or CDATA section does not end a run: "< >", a space and " & " join first and then
    // collapse to "< > & ". Runs of white space alone vanish between elements but survive as one
    // space inside smilText. The xml:space setting is inherited until an element overrides it.
    const std::pair<const char*, const char*> cases[] = {
        {"<a>  a \n\t b  </a>", "[ a b ]"},
        {"<a>one\ntwo</a>", "[one two]"},
        {"<a>&lt; &gt;<!-- --> <![CDATA[ & ]]></a>", "[< > & ]"},
        {"<a>\n  <b>x</b>\n  <b/>y\n</a>", "[x][y ]"},
        {"<a> <smilText><b>x</b>\n <b> </b></smilText> <span/> </a>", "[x][ ][ ]"},
        {"<a xml:space='preserve'> \n<b>x  x</b><c xml:space='default'>y  y</c>  </a>", "[ \n][x  x][y y][  ]"},
        {"<a>x  x<b xml:space='preserve'> </b>y  y</a>", "[x x][ ][y y]"},
    };
    tree_builder builder(get_builtin_node_factory());
    for (const auto& [xml, expected] : cases) {
        // The builder is reused, so the former tree has to go before the next document.
        builder.reset();
        EXPECT_TRUE(builder.build_tree_from_str(xml)) << xml;
        EXPECT_EQ(texts(builder), expected) << xml;
    }
}

TEST(tree_builder, names_are_split_into_namespace_and_local_name) {
    tree_builder builder(get_builtin_node_factory());
    // The empty xmlns takes b out of the default namespace inherited from a. Namespace
    // declarations do not appear as attributes, and p:x is listed by its local name.
    ASSERT_TRUE(builder.build_tree_from_str("<a xmlns='urn:n' xmlns:p='urn:p' p:x='1' y='2'><b xmlns='' z='3'/></a>"));
    // After detach the tree belongs to the caller and no longer to the builder.
    const std::unique_ptr<node> root(builder.detach());
    EXPECT_EQ(root->get_qname(), q_name_pair("urn:n", "a"));
    EXPECT_EQ(root->xmlrepr(), R"(a x="1" y="2")");
    EXPECT_EQ(root->down()->get_qname(), q_name_pair("", "b"));
    EXPECT_EQ(root->down()->xmlrepr(), R"(b z="3")");
}

TEST(tree_builder, a_file_may_end_anywhere_in_a_piece) {
    const test::temp_folder folder;
    for (const std::size_t size : {1023, 1024, 1025, 3072, 100'000}) {
        // The tags <a> and </a> take 7 characters, so the file has exactly the given size: one
        // below, at and above 1024, a multiple of it, and many pieces.
        const std::string text(size - 7, 'x');
        tree_builder builder(get_builtin_node_factory());
        EXPECT_TRUE(builder.build_tree_from_file(folder.write("a.xml", "<a>" + text + "</a>").c_str())) << size;
        EXPECT_TRUE(texts(builder) == '[' + text + ']') << size;
    }
}

TEST(tree_builder, a_syntax_error_is_logged_with_its_place) {
    const test::log_capture log;
    tree_builder builder(get_builtin_node_factory());
    EXPECT_FALSE(builder.build_tree_from_str("<a>\n<b></a>"));
    // Lines count from 1 and columns from 0: in "<b></a>" the name in the end tag is at column 5.
    EXPECT_TRUE(log.contains("WARN\t<no filename>, line 2, column 5: Parse error: mismatched tag")) << log.text();
    EXPECT_TRUE(log.contains("ERROR\t<no filename>: Error parsing document"));
}

TEST(xml_parser, throws_its_error_when_nobody_handles_it) {
    smil_handler handler(get_builtin_node_factory());
    // The document is left open and there is no error handler, so the error must reach the caller
    // as an exception.
    EXPECT_THROW(parse("<a>", &handler, nullptr), sax_error);
}

TEST(xml_parser, an_exception_from_a_handler_ends_the_parse) {
    struct throwing_handler : smil_handler {
        using smil_handler::smil_handler;
        void start_element(const q_name_pair&, const q_attributes_list&) override { throw std::logic_error("no"); }
        // One empty tag stands for both a start and an end, so the end could still be delivered
        // after the start has thrown; it must not be.
        void end_element(const q_name_pair&) override { ADD_FAILURE(); }
    } handler(get_builtin_node_factory());
    EXPECT_THROW(parse("<a/>", &handler, &handler), std::logic_error);
}

TEST(parser_factory, the_preference_chooses_and_expat_is_the_fallback) {
    struct declining_factory : parser_factory {
        // Returning null declines the request, and the count shows how often this factory was
        // asked.
        xml_parser* new_parser(sax_content_handler*, sax_error_handler*) override {
            ++asked;
            return nullptr;
        }
        std::string get_parser_name() override { return "mine"; }
        int asked = 0;
    };
    auto* const mine = new declining_factory;
    global_parser_factory registry;
    registry.add_factory(mine);

    const test::log_capture log;
    for (const char* id : {"expat", "missing", "mine", "any"}) {
        common::preferences::get_preferences()->m_parser_id = id;
        EXPECT_NE(std::unique_ptr<xml_parser>(registry.new_parser(nullptr, nullptr)), nullptr) << id;
    }
    // The factory is asked just when it is chosen by name, not for "any". Its refusal leads to a
    // fallback without a message, so the single message comes from "missing".
    EXPECT_EQ(mine->asked, 1);
    EXPECT_EQ(log.count("not available"), 1);
    EXPECT_TRUE(log.contains(R"(Parser "missing" not available, using "expat")"));
}

TEST(smil_handler, builds_a_tree_through_its_table_and_keeps_it_after_an_error) {
    struct prefetch_dropper : smil_handler {
        prefetch_dropper() : smil_handler(get_builtin_node_factory()) {
            // Replaces the start and end functions for this element with empty ones, so it leaves
            // no node in the tree.
            m_handlers.at(q_name_pair(smil_xmlns, "prefetch")) = {[](auto&, auto&) {}, [](auto&) {}};
        }
    } handler;
    const test::log_capture log;
    // The second end tag for par arrives while smil is still open, which is the error; the tree
    // built up to there must remain readable.
    const std::string xml = "<smil xmlns='" + std::string(smil_xmlns) + "'><par>a<prefetch/><img/>b</par>\n</par>";
    EXPECT_FALSE(parse(xml, &handler, &handler));
    EXPECT_EQ(dynamic_cast<const node_impl&>(*handler.get_tree()).to_trimmed_string(),
              "<smil><par>ab<img/></par></smil>");
    EXPECT_TRUE(log.contains("ERROR\tmismatched tag at line 2 column 2")) << log.text();
}

}  // namespace
}  // namespace velmora::lib
