#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::lib {

/// Writes an element's start tag and its own `text`. An element without children is closed as well.
template <class N>
void write_start(std::ostream& os, const N& element, std::string_view text) {
    os << '<' << element.xmlrepr();
    if (element.down())
        os << '>' << text;
    else if (text.empty())
        os << "/>";
    else
        os << '>' << text << "</" << element.get_qname().second << '>';
}

/// Writes the steps of a walk over `N` nodes as indented XML. Nothing is escaped.
template <class N>
class output_visitor {
public:
    explicit output_visitor(std::ostream& os) : m_os(os) {}

    void operator()(std::pair<bool, const N*> step) {
        const auto [entering, n] = step;
        if (entering) {
            enter(*n);
        } else if (n->down()) {
            m_indent.resize(m_indent.size() - indent_step.size());
            m_os << m_indent << "</" << n->get_qname().second << '>' << std::endl;
        }
    }

private:
    static constexpr std::string_view indent_step = "  ";

    void enter(const N& n) {
        if (n.is_data_node()) {
            m_os << n.get_data();
            return;
        }
        m_os << m_indent;
        write_start(m_os, n, n.has_graph_data() ? n.get_data() : "");
        m_os << std::endl;
        if (n.down()) m_indent += indent_step;
    }

    std::ostream& m_os;
    std::string m_indent;
};

/// Writes the steps of a walk over `N` nodes as XML on one line, with the text trimmed. Nothing is escaped.
template <class N>
class trimmed_output_visitor {
public:
    explicit trimmed_output_visitor(std::ostream& os) : m_os(os) {}

    void operator()(std::pair<bool, const N*> step) {
        const auto [entering, n] = step;
        if (entering && n->is_data_node())
            m_os << n->get_trimmed_data();
        else if (entering)
            write_start(m_os, *n, n->get_trimmed_data());
        else if (n->down())
            m_os << "</" << n->get_qname().second << '>';
    }

private:
    std::ostream& m_os;
};

}  // namespace velmora::lib
