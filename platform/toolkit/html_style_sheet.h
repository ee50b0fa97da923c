#pragma once

namespace velmora::toolkit {

/// How HTML elements look when a page does not say.
inline constexpr const char* html_style_sheet = R"css(
html { display: block; width: 100%; height: 100%; position: relative }
head, meta, title, link, style, script, template { display: none }
body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, pre, hr, br, blockquote, center, address, form,
article, aside, figure, figcaption, footer, header, main, nav, section { display: block }
body { margin: 8px }
p, ul, ol, dl, pre { margin: 1em 0 }
blockquote, figure { margin: 1em 40px }
dd { margin-left: 40px }
center { text-align: center }

h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold }
h1 { font-size: 2em; margin: 0.67em 0 }
h2 { font-size: 1.5em; margin: 0.83em 0 }
h3 { font-size: 1.17em; margin: 1em 0 }
h4 { margin: 1.33em 0 }
h5 { font-size: 0.83em; margin: 1.67em 0 }
h6 { font-size: 0.67em; margin: 2.33em 0 }
i, em, cite, var, address { font-style: italic }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
a[href] { color: #0000ee; text-decoration: underline }
pre, code, kbd, samp, tt { font-family: monospace }
pre { white-space: pre }
small, sub, sup { font-size: 0.83em }
big { font-size: 1.2em }
sub { vertical-align: sub }
sup { vertical-align: super }

ul, ol { padding-left: 40px }
ul { list-style-type: disc }
ol { list-style-type: decimal }
ul ul { list-style-type: circle }
li ul, li ol { margin: 0 }
li { display: list-item }
hr { margin: 0.5em 0; border-top: 1px solid #808080 }
img { display: inline-block }

table { display: table; border-collapse: separate; border-spacing: 2px }
caption { display: table-caption; text-align: center }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle }
tr { display: table-row; vertical-align: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { text-align: center }
table[border], table[border] td, table[border] th { border: 1px solid #808080 }
table[border="0"], table[border="0"] td, table[border="0"] th { border: 0 none }
)css";

}  // namespace velmora::toolkit
