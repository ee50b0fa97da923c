#pragma once

#include "lib/gpath.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lib {

/// The command letters of a path: upper case for absolute coordinates, lower case for relative ones.
inline constexpr std::string_view gpath_seg_cmds = "ZzMmLlCcQqAaHhVvSsTt";
/// How many numbers the command at the same index takes.
inline constexpr std::array<int, 20> gpath_seg_cmds_size{0, 0, 2, 2, 2, 2, 6, 6, 4, 4, 7, 7, 1, 1, 1, 1, 4, 4, 2, 2};

/// An SVG-like path text, split into commands and numbers. Blanks or a comma separate numbers. A segment that cannot be
/// read is counted and gets zeros; a path with any is logged once, at WARN.
class gpath_descr {
public:
    explicit gpath_descr(const std::string& text);

    const std::string& get_text() const { return m_text; }
    /// One letter for each command.
    const std::string& get_commands() const { return m_commands; }
    /// The numbers of all the commands, in order.
    const std::vector<double>& get_numbers() const { return m_numbers; }
    int get_errors() const { return m_errors; }

private:
    void add_segment(char letter, const std::string& arguments);

    std::string m_text;
    std::string m_commands;
    std::vector<double> m_numbers;
    int m_errors = 0;
};

/// Makes a path by replaying a description, one operation for each command. The operations here only record their
/// command; a subclass moves the pen.
class gpath_builder {
public:
    /// Points at a command's first number.
    using number_iterator = std::vector<double>::const_iterator;

    virtual ~gpath_builder() = default;

    /// A new path, owned by the caller, or null when the description draws nothing.
    gpath* build_path(const gpath_descr* d);

    virtual void close_path(bool absolute, number_iterator numbers);
    virtual void moveto(bool absolute, number_iterator numbers);
    virtual void lineto(bool absolute, number_iterator numbers);
    virtual void curveto(bool absolute, number_iterator numbers);
    virtual void quadratic_bezier_curveto(bool absolute, number_iterator numbers);
    virtual void elliptic_arc(bool absolute, number_iterator numbers);
    virtual void horizontal_lineto(bool absolute, number_iterator numbers);
    virtual void vertical_lineto(bool absolute, number_iterator numbers);
    virtual void smooth_curveto(bool absolute, number_iterator numbers);
    virtual void truetype_quadratic_bezier_curveto(bool absolute, number_iterator numbers);
    /// The result of `build_path`, once the commands have been replayed.
    virtual gpath* get_builded_path(const gpath_descr* d) = 0;
    /// Takes the pen back to the origin.
    virtual void reset();

protected:
    using position = basic_point<double>;

    struct arc_parameters {
        double rx = 0;
        double ry = 0;
        double x_axis_rotation = 0;
        double large_arc_flag = 0;
        double sweep_flag = 0;
    };

    /// Runs the commands of `d` from the origin. `before`, if given, hears each letter ahead of its operation.
    void replay(const gpath_descr& d, const std::function<void(char)>& before = {});

    position m_current;
    position m_subpath_start;

    /// The last command, with its numbers as written. What it does not give is left from earlier commands.
    char m_command = 0;
    position m_control1;
    position m_control2;
    position m_end;
    arc_parameters m_arc;

private:
    void record(std::string_view letters, bool absolute, position end);
};

/// Builds polylines: every curve and arc becomes a straight segment to its end point.
class polyline_builder : public gpath_builder {
public:
    void close_path(bool absolute, number_iterator numbers) override;
    void moveto(bool absolute, number_iterator numbers) override;
    void lineto(bool absolute, number_iterator numbers) override;
    void curveto(bool absolute, number_iterator numbers) override;
    void quadratic_bezier_curveto(bool absolute, number_iterator numbers) override;
    void elliptic_arc(bool absolute, number_iterator numbers) override;
    void horizontal_lineto(bool absolute, number_iterator numbers) override;
    void vertical_lineto(bool absolute, number_iterator numbers) override;
    void smooth_curveto(bool absolute, number_iterator numbers) override;
    void truetype_quadratic_bezier_curveto(bool absolute, number_iterator numbers) override;
    /// The first subpath.
    gpath* get_builded_path(const gpath_descr* d) override;

    /// Appends a new path, owned by the caller, for each subpath that draws something.
    void build_polyline_paths(const gpath_descr* d, std::vector<gpath*>& out);

private:
    void move_pen(bool absolute);
};

}  // namespace velmora::lib
