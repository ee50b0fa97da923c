#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"

#include <atomic>
#include <cstdarg>
#include <iosfwd>
#include <memory>
#include <string>

namespace velmora::lib {

class ostream;

/// A named channel for diagnostics: it writes one record for each message at or above its level. Any thread.
class VELMORA_API logger {
public:
    enum : int { level_debug, level_trace, level_show, level_warn, level_error, level_fatal };

    /// Shows a message to the user. Called on the logging thread, with the bare text.
    using show_message_type = void (*)(int level, const char* text);

    /// What a record holds besides the text. A host sets these before it plays.
    static inline bool loglevel = true;
    static inline bool logname = false;
    static inline bool logtime = true;
    static inline bool logdate = false;
    /// The level that a logger gets when it is created.
    static inline int default_level = level_debug;

    static constexpr const char* app_logger_name = "app_logger";

    /// The logger of that name, created on first use and valid until the process ends. Without a name, the default one.
    static logger* get_logger(const char* name = nullptr);
    /// The logger named "<name>:<n>".
    static logger* get_logger(const char* name, int n);
    static const char* get_level_name(int level);
    /// Sets `default_level`; loggers that exist keep their level.
    static void set_loggers_level(int level);
    /// Unless `condition` holds, writes a FATAL record and aborts.
    [[gnu::format(printf, 2, 3)]] static void assert_expr(bool condition, const char* format, ...);

    ~logger();

    [[gnu::format(printf, 2, 3)]] void debug(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void trace(const char* format, ...);
    /// Goes to the message callback alone, when there is one.
    [[gnu::format(printf, 2, 3)]] void show(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void warn(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void error(const char* format, ...);
    /// Aborts after the record, unless the logger's level is above FATAL.
    [[gnu::format(printf, 2, 3)]] void fatal(const char* format, ...);

    /// The text is cut to 4095 characters.
    [[gnu::format(printf, 3, 0)]] void log_va_list(int level, const char* format, va_list args);
    void log_cstr(int level, const char* text);
    /// Whether a message at `level` is written, for a caller that would otherwise make its text for nothing.
    bool writes(int level) const { return level >= m_level; }

    /// Writes to `stream`, which stays the caller's, in place of standard output.
    void set_std_ostream(std::ostream& stream);
    /// `callback` gets every message from SHOW up; null removes it.
    void set_show_message(show_message_type callback);

private:
    friend class loggers_manager;

    explicit logger(std::string name);

    void write_record(int level, const char* text);

    critical_section m_lock;
    const std::string m_name;
    std::unique_ptr<ostream> m_stream VELMORA_GUARDED_BY(m_lock);
    std::atomic<show_message_type> m_show_message = nullptr;
    const int m_level;
};

}  // namespace velmora::lib
