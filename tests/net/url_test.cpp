#include "velmora/net/url.h"

#include "lib/filesys.h"
#include "lib/scanner.h"
#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmora::net {
namespace {

/// As "protocol|host|port|path|query|fragment".
std::string parts(const url& u) {
    return u.get_protocol() + '|' + u.get_host() + '|' + std::to_string(u.get_port()) + '|' + u.get_path() + '|' +
           u.get_query() + '|' + u.get_fragment();
}

using text_pair = std::pair<const char*, const char*>;

TEST(url, takes_every_form_apart) {
    const text_pair cases[] = {
        {"http://server/a/b.smil?x=1#top", "http|server|80|/a/b.smil|x=1|top"},
        {"http://10.0.0.1:8080/v.mpg", "http|10.0.0.1|8080|/v.mpg||"},
        {"http://h:65537", "http|h|1|||"},
        {"ftp://h?q", "ftp|h|21||q|"},
        {"rtsp://host/s", "rtsp|host|0|/s||"},
        {"RTSP://Host/S", "rtsp|Host|0|/S||"},
        {"HTTP://h/a", "http|h|80|/a||"},
        {"File:///tmp/a", "file|localhost|0|/tmp/a||"},
        {"DATA:,x", "data||0|x||"},
        {"rtsp://me:p@ss@cam:554/s@1", "rtsp|cam|554|/s@1||"},
        {"http://[::1]/a", "http|[::1]|80|/a||"},
        {"http://[::1]:81/a", "http|[::1]|81|/a||"},
        {"file:///tmp/a%20b.smil", "file|localhost|0|/tmp/a b.smil||"},
        {"/Users/me/doc.smil#intro", "file|localhost|0|/Users/me/doc.smil#intro||"},
        {"mailto:someone?subject=x#y", "mailto||0|someone?subject=x||y"},
        {"mailto:a,b", "mailto||0|a,b||"},
        {"data:text/plain,Hello%2C%20World", "data||0|Hello, World||"},
        {"data:text/plain; charset=utf-8,#1, 2?", "data||0|#1, 2?||"},
        {"a?b?c", "||0|a?b|c|"},
        {"a#b?c", "||0|a||b?c"},
        {"100%/%zz/%41%", "||0|100%/%zz/A%||"},
        {"\v\f", "||0|\v\f||"},
        {"", "||0|||"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parts(url(text)), expected) << text;
}

TEST(url, prints_what_a_server_or_the_file_system_needs) {
    const text_pair cases[] = {
        {"http://h/%7Euser/a b\xc3%a9", "http://h:80/~user/a%20b%C3%A9"},
        {"http://h/a%2Fb%3F?x=a%26b%2B%23&y%3D=%2541#%23", "http://h:80/a%2Fb%3F?x=a%26b%2B%23&y%3D=%2541#%23"},
        {"rtsp://me:p%40ss@[::1]:554/s", "rtsp://me:p%40ss@[::1]:554/s"},
        {"file:///tmp/a%20b%26.smil", "file:///tmp/a b&.smil"},
        {"data:text/plain,Hello%2C%20World", "data:,Hello,%20World"},
        {"mailto:someone", "mailto:someone"},
        {"HTTP://h/a b", "http://h:80/a%20b"},
        {"FILE:///tmp/a b", "file:///tmp/a b"},
        {"app://?page=1", "app://?page=1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(url(text).get_url(), expected);

    const test::log_capture log;
    EXPECT_EQ(url("a b").get_url(), "a b");
    EXPECT_TRUE(log.contains("url::get_url(): URL not absolute: \"a b\""));
}

TEST(url, keeps_a_password_for_the_server_and_out_of_the_log) {
    const url joined = url("b c#f").join_to_base(url("rtsp://me:secret@cam/dir/a"));
    EXPECT_EQ(joined.get_document().get_url(), "rtsp://me:secret@cam/dir/b%20c");
    EXPECT_EQ(joined.get_base().get_url(), "rtsp://me:secret@cam/dir");
    EXPECT_EQ(::repr(joined), "rtsp://me:***@cam/dir/b c#f");
    EXPECT_EQ(repr(url("//elsewhere/x").join_to_base(joined)), "rtsp://me:***@cam//elsewhere/x");
}

TEST(url, names_in_the_log_the_port_as_the_author_wrote_it) {
    const std::pair<const char*, const char*> cases[] = {{"http://h/a.mp3", "http://h/a.mp3"},
                                                         {"http://h:80/a.mp3", "http://h:80/a.mp3"},
                                                         {"http://h:8080/a", "http://h:8080/a"},
                                                         {"ftp://h/a", "ftp://h/a"}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(repr(url(text)), expected) << text;
    EXPECT_EQ(repr(url("b.png").join_to_base(url("http://h/d.smil"))), "http://h/b.png");
    // The server still gets its port.
    EXPECT_EQ(url("http://h/a.mp3").get_url(), "http://h:80/a.mp3");
}

TEST(url, joins_to_a_base) {
    const struct {
        const char *reference, *base, *expected;
    } cases[] = {
        {"images/a.png", "http://h/dir/doc.smil?q#f", "http://h:80/dir/images/a.png"},
        {"/abs.png?x=a%26b#f", "http://h:81/dir/doc.smil", "http://h:81/abs.png?x=a%26b#f"},
        {"/abs.png", "file:///dir/doc.smil", "file:///abs.png"},
        {"file:///abs.png", "http://h/doc.smil", "file:///abs.png"},
        {"a%2Fb", "http://h/c%2Fd/e%2Ff", "http://h:80/c%2Fd/a%2Fb"},
        {"#id", "http://h/doc.smil?x", "http://h:80/doc.smil#id"},
        {"../x.png", "file:///a/b/c.smil", "file:///a/b/../x.png"},
        {"a.png", "http://h", "http://h:80/a.png"},
        {"a.png", "file:/doc.smil", "file:///a.png"},
        {"a.png", "doc.smil", "a.png"},
        {"a.png", "", "a.png"},
    };
    const test::log_capture quiet;
    for (const auto& [reference, base, expected] : cases)
        EXPECT_EQ(url(reference).join_to_base(url(base)).get_url(), expected);
}

TEST(url, gives_back_the_file_name_that_it_was_made_from) {
    for (const std::string name : {"/tmp/a%41 #1?.smil", "/2024/a", "/", "take:2.smil", "my [doc]%20.smil", "a?b"}) {
        const url u = url::from_filename(name, true);
        EXPECT_EQ(u.get_file(), name);
        EXPECT_EQ(u.is_absolute(), name.front() == '/') << name;
        EXPECT_TRUE(u.is_local_file()) << name;
    }
    EXPECT_EQ(parts(url::from_filename("a#b.smil", false)), "||0|a||b.smil");
    EXPECT_TRUE(url::from_filename("/a").join_to_base(url("http://h/")).is_local_file());
    EXPECT_FALSE(url("file://other/a").is_local_file());
}

TEST(url, compares_documents_without_their_fragments) {
    EXPECT_TRUE(url("file", "", "/a.smil").same_document(url("file://localhost/a.smil#x")));
    EXPECT_FALSE(url("file:///a.smil?1").same_document(url("file:///a.smil?2")));
    EXPECT_FALSE(url("http://h/a").same_document(url("http://h:81/a")));
    EXPECT_EQ(url("a#b").add_fragment("c%20d").get_fragment(), "c d");
}

TEST(url, guesses_a_type_from_the_extension) {
    const text_pair cases[] = {
        {"/x/y.tar.SMIL", "application/smil"}, {"a.MP3?x", "audio/mpeg"}, {"a.Smil", ""}, {"/x.png/z", ""}, {"a", ""}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(url(text).guesstype(), expected) << text;
}

TEST(url, finds_data_files) {
    const test::temp_folder folder;
    const std::string file = folder.write("100%41.txt", "");
    const url relative = url::from_filename("100%41.txt");
    EXPECT_FALSE(relative.get_local_datafile().first);

    url::set_datafile_directory(folder.path());
    const auto [found, location] = relative.get_local_datafile();
    url::set_datafile_directory(".");
    EXPECT_TRUE(found);
    EXPECT_EQ(location.get_file(), file);
    EXPECT_TRUE(location.get_local_datafile().first);
    EXPECT_FALSE(url("http", "h", file).get_local_datafile().first);
}

TEST(filesys, joins_with_one_separator) {
    for (const auto& [dir, rel] : {text_pair{"a/", "/b"}, {"a", "b"}, {"a/", "b"}, {"a", "/b"}, {"", "a/b"}})
        EXPECT_EQ(lib::filesys::join(dir, rel), "a/b");
    EXPECT_EQ(lib::filesys::join("a", "", "\\/"), "a\\");
    EXPECT_EQ(lib::filesys::get_base("file.smil"), "");
}

TEST(scanner, tells_names_digits_blanks_and_delimiters_apart) {
    lib::basic_scanner<char> scanner("host123:123host \t/", ":/");
    while (scanner.next()) {
    }
    EXPECT_EQ(scanner.kinds(), "n:dnw/");
    EXPECT_EQ(scanner.join(2, 99), "123host \t/");
    EXPECT_EQ(scanner.val_at(6), "");
}

}  // namespace
}  // namespace velmora::net
