/*
 * Two constant tables, one of elements and one of attributes, are tied together by the bits of
 * kind. An element row's children mask leads to the rows whose kinds share a bit with it, and the
 * same test on an attribute row tells whether its names suit an element. From smil, for example,
 * the mask is head | container, 2 | 32 = 34, which meets the head row and the container row and no
 * others. The value lists that several attribute rows share stand between the tables, and ids has
 * to agree with the references written out in those rows.
 */
#pragma once

#include <string_view>

// What the mutator knows of SMIL. Alternatives are separated by "|". Elements of the body have the ids "a" to "e",
// regions "r" and "s", and the other elements of the head "t" and "u", so that references mostly find something.

namespace velmora::fuzz {

/// Kinds of element, as bits.
enum kind : unsigned int {
    // A single kind has one bit to itself, so masks join with | and are tested with &. The highest
    // bit in use is 1 << 13, which leaves 1 << 14 for the next kind.
    root = 1 << 0,
    head = 1 << 1,
    layout = 1 << 2,
    region = 1 << 3,
    definition = 1 << 4,
    container = 1 << 5,
    priority_class = 1 << 6,
    media = 1 << 7,
    link = 1 << 8,
    animation = 1 << 9,
    command = 1 << 10,
    smiltext = 1 << 11,
    markup = 1 << 12,
    transition = 1 << 13,

    placed = media | smiltext,
    // This leaves out priority_class and markup, so a row that is meant for one of them too has to
    // name it, as the id row does with timed | markup.
    timed = container | placed | link | animation | command,
};

struct element_words {
    unsigned int kinds;
    std::string_view tags;
    // Zero marks a leaf. A kind may list itself, as region does, or come back by way of others, as
    // link and container do, so the table sets no end to the depth of nesting.
    unsigned int children;
};

// Tags of one row share one children mask, so the table is looser than SMIL: body is a container
// like par, and may therefore stand inside a par.
inline constexpr element_words known_elements[] = {
    {root, "smil", head | container},
    {head, "head|textStyling|customAttributes", layout | definition | transition},
    {layout, "layout", region | definition},
    {region, "region|root-layout|topLayout", region},
    {transition, "transition", 0},
    {definition, "regPoint|textStyle|customTest|paramGroup|param|state|submission", definition},
    {container, "par|seq|excl|switch|body", timed | priority_class},
    {priority_class, "priorityClass", timed},
    {media, "img|video|audio|brush|ref|prefetch", link | animation | definition},
    {link, "a|area", placed | container},
    {animation, "animate|set|animateMotion|animateColor", 0},
    {command, "setvalue|newvalue|delvalue|send", 0},
    {smiltext, "smilText", markup | animation},
    {markup, "tev|clear|br|span|p|div", markup},
};

struct attribute_words {
    unsigned int kinds;
    // Each name goes with each value of its row, so a name that also takes values of another sort
    // needs another row for them.
    std::string_view names;
    // A value cannot contain "|" itself, since that would split it; lists within a value use ";",
    // "," or spaces.
    std::string_view values;
};

// 596h is 2145600000 ms, the last whole hour that fits a signed 32-bit count of milliseconds; 597h
// would be 2149200000, beyond 2147483647.
inline constexpr std::string_view times = "0|1ms|50ms|0.1|0.25|0.3s|1|2|-0.2|596h|2147483647ms|indefinite|media";
// The two long integers are the ends of the signed 32-bit range. 1e308 still fits a double, but
// ten times as much does not, and it is far too large for a float.
inline constexpr std::string_view numbers = "0|0.001|0.5|1|2|2.5|-1|50%|2147483647|-2147483648|1e308";
// The large values reach the edge of 32-bit arithmetic when they are combined: a left of 1 and a
// width of 2147483647 put the right side at 2147483648, one too many.
inline constexpr std::string_view lengths = "0|1|10|60px|100|-20|50%|200%|auto|2147483647|-2147483647|2147483647%";
inline constexpr std::string_view colors = "red|#00ff80|#fff|transparent|inherit";
// The rows below spell these letters out again in values such as "a.begin" and "#a", so a change
// here has to be made there too.
inline constexpr std::string_view ids = "a|b|c|d|e";

// An attribute may have several rows, as begin has four, so a search by name must not stop at the
// first. A name repeated within a row weighs more: an even pick from "dur|dur|repeatDur|min|max"
// takes dur two times in five.
inline constexpr attribute_words known_attributes[] = {
    {root, "user", "==|-A-B-C-D-E-|.1.5.a.b.1.5.a.b=|-P-AR-SG-|>!.>!.>>!-|EDCBA-A:A:A"},
    {root, "baseProfile|version", "Language|Tiny|3.0"},
    {timed | markup, "id", ids},
    {timed, "dur|dur|repeatDur|min|max", times},
    {timed | markup, "begin|end|next", times},
    {timed, "begin|end", "a.begin|b.begin|c.begin|a.end|b.end|c.end|d.end|e.end|a.end-0.1|b.begin+0.1|prev.end"},
    {timed, "begin|end", "a.beginEvent|b.endEvent|c.endEvent+0.1|a.repeat(1)|b.repeatEvent|c.marker(a)|a.tevEvent"},
    {timed, "begin|end", "accesskey(a)|accesskey(b)-0.1|activateEvent|a.activateEvent|b.inBoundsEvent|stateChange(x)"},
    {timed, "repeatCount", "0.5|2|3.5|1000000000|indefinite"},
    {timed, "fill|fillDefault", "remove|freeze|hold|transition|auto|default|inherit"},
    {timed, "restart|restartDefault", "always|whenNotActive|never|default|inherit"},
    {timed, "speed|accelerate|decelerate", numbers},
    {timed, "autoReverse", "true"},
    {timed, "expr|systemLanguage|systemBitrate|systemScreenSize|systemRequired|customTest", "x|false|en|1X1|t|t+u"},
    {media, "systemCaptions|systemAudioDesc|systemCPU|systemComponent|systemScreenDepth", "on|off|unknown|24|t"},
    {container | media, "endsync", "first|last|all|media|a|b|c"},
    {priority_class, "peers|higher|lower", "stop|pause|defer|never"},
    {priority_class, "pauseDisplay", "disable|hide|show"},
    {media, "length", "0|1|100|300|1000|2147483647"},
    {media, "marker", ids},
    {media, "clipBegin|clipEnd", "0.1|npt=2s|smpte=00:00:01:05|596h"},
    {media | region, "src|backgroundImage", "data:,x|a.png|{x}|none|inherit"},
    {placed, "region", "r|s"},
    {placed, "transIn|transOut|regPoint|paramGroup|textStyle", "t|u"},
    {placed | link, "accesskey", "a|b"},
    {placed | region, "erase|sensitivity|showBackground", "never|transparent|whenActive|always"},
    {placed | region | definition, "left|top|right|bottom|width|height", lengths},
    {placed | region | definition, "regPoint|regAlign|mediaAlign", "center|topLeft|bottomRight|midLeft"},
    {placed | region, "fit", "fill|hidden|meet|meetBest|scroll|slice"},
    {placed | region, "backgroundColor|chromaKey|chromaKeyTolerance", colors},
    {placed | region, "z-index|soundLevel|backgroundOpacity|mediaOpacity|chromaKeyOpacity", numbers},
    {placed | region | link, "panZoom|coords", "0,0,60,60|10%,10%,200%,5%|5,5,2147483647|-9,0,2147483647,1"},
    {region, "id|regionName", "r|s"},
    {region, "backgroundRepeat", "repeat|repeatX|repeatY|noRepeat|inherit"},
    {link, "href", "#a|#b|#c|#d|#e|other.smil"},
    {link, "actuate", "onLoad"},
    {link, "show|sourcePlaystate|destinationPlaystate|external|target|shape",
     "new|pause|play|true|overlay|circle|poly"},
    {definition | transition, "id|textStyle", "t|u"},
    {transition, "dur", times},
    {transition, "startProgress|endProgress", numbers},
    {transition, "type", "barWipe|boxWipe|fourBoxWipe|barnDoorWipe|diagonalWipe|miscDiagonalWipe|veeWipe|irisWipe"},
    {transition, "type", "clockWipe|singleSweepWipe|snakeWipe|waterfallWipe|pushWipe|slideWipe|fade|audioFade"},
    {transition, "scope", "screen"},
    {definition, "defaultState|override|name", "true|visible|size|color"},
    {animation, "targetElement", "r|s|a|b"},
    {animation, "attributeName", "left|top|width|height|right|bottom|backgroundColor|z-index|panZoom|mediaOpacity"},
    {animation, "attributeName", "color|soundAlign|soundLevel|backgroundOpacity|mediaBackgroundOpacity"},
    {animation, "from|to|by|values", lengths},
    {animation, "from|to|by|values", "red|left|10,20|2147483647,-2147483647|0,0,50%,50%|1e308"},
    {animation, "path", "M 0 0 L 50 50 h 20 Z|m 1 1 c 1 2 3 4 2147483647 6"},
    {animation, "calcMode", "discrete|linear|paced|spline"},
    {animation, "keyTimes|keySplines", "0;1|0;0.5;1|0 0 1 1"},
    {animation, "additive|accumulate", "sum"},
    {command, "ref|name|value|submission", "x|false|t"},
    {smiltext | region, "textMode", "replace|append|scroll|crawl|jump"},
    {smiltext | region, "textRate", lengths},
    {smiltext | region, "textPlace|textConceal", "start|center|end|initial|final|both"},
    {smiltext | markup | definition, "textAlign", "start|end|left|right|center"},
    {smiltext | markup | definition, "textFontSize", "1px|30px|larger|smaller|x-large|2147483647px"},
    {smiltext | markup | definition, "textWritingMode|textDirection", "rl-tb|tb-lr|tb-rl|rtl|ltro|rtlo"},
    {smiltext | markup | definition, "textWrapOption|xml:space|textFontFamily", "noWrap|preserve"},
    {smiltext | markup | definition, "textColor|textBackgroundColor", colors},
};

}  // namespace velmora::fuzz
