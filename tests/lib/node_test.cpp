/*
 * Checks nodes built by hand from arrays of names and values, and nodes taken from small parsed
 * documents. The tests go through attributes, qualified names, path lookup, numbering, cloning and
 * the text forms used for messages and XML. A document is held for as long as a test uses pointers
 * into its tree, whereas a clone stands apart and is owned by the test.
 */
#include "velmora/lib/node_impl.h"

#include "support/documents.h"

#include <gmock/gmock.h>

#include <sstream>

namespace velmora::lib {
namespace {

using test::parse_document;

TEST(node, the_first_attribute_of_a_name_wins) {
    // Names and values alternate and a null name ends the list. A null value reads back as the
    // empty string, which differs from the null pointer returned for an absent attribute.
    const char* attrs[] = {"a", "1", "empty", nullptr, "a", "2", nullptr};
    node_impl n("par", attrs);
    EXPECT_STREQ(n.get_attribute("a"), "1");
    EXPECT_STREQ(n.get_attribute("empty"), "");
    for (const char* absent : {"A", "", static_cast<const char*>(nullptr)}) EXPECT_EQ(n.get_attribute(absent), nullptr);
    // Deletes both entries called a; if just the first went, the second would show through with
    // the value 2.
    n.del_attribute("a");
    EXPECT_EQ(n.xmlrepr(), "par empty=\"\"");
}

TEST(node, names_each_attribute_that_it_has_in_order) {
    const char* attrs[] = {"a", "1", "b", "{x}", "a", "2", nullptr};
    node_impl n("par", attrs);
    const auto names = [&n] {
        std::string seen;
        EXPECT_TRUE(n.visit_attribute_names([&seen](std::string_view name) { seen.append(name).append(" "); }));
        return seen;
    };
    // The visitor reports stored entries, not distinct names, so the repeated a appears twice.
    EXPECT_EQ(names(), "a b a ");
    n.del_attribute("a");
    n.set_attribute("c", "3");
    EXPECT_EQ(names(), "b c ");
}

TEST(node, the_text_of_an_attribute_stays_put_while_others_come_and_go) {
    const char* attrs[] = {"src", "a.png", "id", "x", nullptr};
    node_impl n("img", attrs);
    // The pointer is kept across a hundred additions and a deletion, so the text it points to must
    // not move when the attribute storage grows or closes a gap.
    const char* src = n.get_attribute("src");
    for (int i = 0; i < 100; ++i) n.set_attribute(("extra" + std::to_string(i)).c_str(), std::to_string(i));
    n.del_attribute("id");
    n.set_attribute("id", "y");
    EXPECT_EQ(n.get_attribute("src"), src);
    EXPECT_STREQ(src, "a.png");
    EXPECT_STREQ(n.get_attribute("extra99"), "99");
    EXPECT_STREQ(n.get_attribute("id"), "y");
    const std::unique_ptr<node> copy(n.clone());
    EXPECT_EQ(copy->xmlrepr(), n.xmlrepr());
    EXPECT_TRUE(n.xmlrepr().starts_with(R"(img src="a.png" extra0="0" extra1="1")"));
    // An attribute that is deleted and set again goes to the end of the order, so id now follows
    // extra99.
    EXPECT_TRUE(n.xmlrepr().ends_with(R"(extra99="99" id="y")"));
}

TEST(node, keeps_every_name_of_a_document_with_very_many) {
    std::string elements;
    // Each round adds two elements with the same local name, one in no namespace and one in
    // urn:other, so the two must stay distinct. That makes 10,000 elements, and the copied body
    // brings the size to 10,001.
    for (int i = 0; i < 5000; ++i) elements += "<e" + std::to_string(i) + "/><x:e" + std::to_string(i) + "/>";
    const auto doc = parse_document("<smil xmlns:x='urn:other'><body>" + elements + "</body></smil>");
    ASSERT_NE(doc, nullptr);
    const node* last = doc->locate_node("body")->get_last_child();
    // A name in a foreign namespace is given with the namespace in front, while one in no
    // namespace stands bare.
    EXPECT_EQ(last->get_local_name(), "urn:other:e4999");
    EXPECT_EQ(last->get_qname(), q_name_pair("urn:other", "e4999"));
    EXPECT_EQ(last->previous()->get_local_name(), "e4999");
    const std::unique_ptr<node> copy(doc->locate_node("body")->clone());
    EXPECT_EQ(copy->get_last_child()->get_local_name(), "urn:other:e4999");
    EXPECT_EQ(copy->size(), 10'001u);
}

TEST(node, a_container_attribute_comes_from_the_nearest_ancestor) {
    const auto doc = parse_document("<smil xml:lang='en' a='1'><par a='2'><img id='i' a='3' own='x'/></par></smil>");
    const node* img = doc->get_node("i");
    // The search starts at the parent: a is 2 from par, not 3 from img itself nor 1 from smil. The
    // attribute own exists on img alone and is therefore not found.
    EXPECT_STREQ(img->get_container_attribute("a"), "2");
    EXPECT_STREQ(img->get_container_attribute("lang"), "en");
    EXPECT_EQ(img->get_container_attribute("own"), nullptr);
}

TEST(node, paths_lead_from_the_node_or_from_the_root) {
    const auto doc = parse_document("<smil><head><meta id='m'/></head><body>text</body></smil>");
    node* body = doc->locate_node("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->locate_node(""), body);
    // A leading slash starts at the root, whose own name is the first step.
    EXPECT_EQ(body->locate_node("/smil"), doc->get_root());
    EXPECT_EQ(body->locate_node("/smil/head/meta"), doc->get_node("m"));
    // The empty step after the slash matches the first child, here the text node.
    EXPECT_EQ(doc->locate_node("body/"), body->down());
    for (const char* nowhere : {"/", "/x/head", "head", "/smil/none/meta"})
        EXPECT_EQ(body->locate_node(nowhere), nullptr) << nowhere;
}

TEST(node, ids_are_never_reused) {
    auto first = std::make_unique<node_impl>("a");
    const node_impl second("b");
    // The first node is destroyed before the third is made, so a number taken from an address or a
    // free list could come back here.
    first.reset();
    EXPECT_GT(node_impl("c").get_numid(), second.get_numid());
}

TEST(node, a_clone_is_a_deep_copy_outside_the_tree) {
    const auto doc = parse_document("<smil><par id='p'><a>text</a><b id='p'/></par><next/></smil>");
    const std::unique_ptr<node_impl> copy(dynamic_cast<node_impl*>(doc->get_node("p")->clone()));
    EXPECT_EQ(copy->to_trimmed_string(), R"(<par id="p"><a>text</a><b id="p"/></par>)");
    EXPECT_EQ(copy->up(), nullptr);
    // The four nodes are par, a, its text and b.
    EXPECT_EQ(copy->size(), 4u);
    EXPECT_EQ(copy->down()->get_context(), doc.get());
    EXPECT_NE(copy->get_numid(), doc->get_node("p")->get_numid());

    std::map<std::string, node_impl*> ids;
    copy->create_idmap(ids);
    // Both par and b have the id p, and the later one in document order takes the entry.
    EXPECT_EQ(ids["p"], copy->get_last_child());
}

TEST(node, describes_itself_for_messages) {
    const auto doc = parse_document("<smil><body><par id='p'><switch><video id='v' _debug='x' src='http://h/v.mp4'/>"
                                    "</switch></par></body></smil>");
    const node* video = doc->get_node("v");
    // The path leaves out smil and switch, and adds the id after a colon where a node has one. The
    // signature below leaves out src.
    EXPECT_EQ(video->get_path_display_desc(), "body/par:p/video:v");
    EXPECT_EQ(video->get_sig(), R"(<video id="v" _debug="x">)");
    EXPECT_TRUE(video->has_debug() && video->has_debug("x"));
    EXPECT_FALSE(video->has_debug("y") || video->up()->has_debug());

    std::ostringstream text;
    text << dynamic_cast<const node_impl&>(*video);
    EXPECT_THAT(text.str(), testing::MatchesRegex(R"(node\(0x[0-9a-f]+, "video", url="http://h.*/v.mp4"\))"));
}

TEST(node, writes_itself_as_xml) {
    node_impl smil("smil");
    smil.append_child("head")->append_data(" ");
    smil.append_child("title")->append_data(" é ");
    // The length 2 cuts the text to "hi". This overload makes a data node, unlike the one that
    // takes a name.
    smil.append_child("body")->append_child(new node_impl("hi there", 2, nullptr));
    // Text of white space alone is not written, so head closes itself. The plain form keeps the
    // spaces around é, and the trimmed form drops them with the line breaks.
    EXPECT_EQ(smil.to_string(), "<smil>\n  <head/>\n  <title> é </title>\n  <body>\nhi  </body>\n</smil>\n");
    EXPECT_EQ(smil.to_trimmed_string(), "<smil><head/><title>é</title><body>hi</body></smil>");
}

}  // namespace
}  // namespace velmora::lib
