/*
 * Hands out loggers by name and turns printf-style calls into records on a stream. A level method
 * drops a message below the logger's level before any formatting; the others pass through
 * `log_va_list` to `log_cstr`, which chooses between the stream and the `show_message` callback.
 * The table of loggers has one lock, and the writing of records uses another, `m_lock` of the
 * logger.
 */
#include "velmora/lib/logger.h"

#include "lib/ostream.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>

namespace velmora::lib {

/// The loggers of the process, by name.
class loggers_manager {
public:
    static logger* find_or_create(const std::string& name) {
        // Never destroyed: threads and static destructors may log while the process exits.
        static auto* const self = new loggers_manager;

        const scoped_lock lock(self->m_lock);
        // A new name gets an empty entry here, which the next line fills. Entries are never
        // removed, so the pointer handed out stays valid.
        auto& entry = self->m_loggers[name];
        if (!entry) entry.reset(new logger(name));
        return entry.get();
    }

private:
    critical_section m_lock;
    std::map<std::string, std::unique_ptr<logger>> m_loggers VELMORA_GUARDED_BY(m_lock);
};

namespace {

std::string timestamp() {
    if (!logger::logdate && !logger::logtime) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // `localtime_r` fills the caller's own `tm`; records are stamped outside the lock, where
    // threads could overwrite the shared one of `localtime`.
    localtime_r(&now, &local);

    const std::string format = std::string(logger::logdate ? "%Y/%m/%d " : "") + (logger::logtime ? "%H:%M:%S " : "");
    char text[32];
    return {text, std::strftime(text, sizeof text, format.c_str(), &local)};
}

}  // namespace

logger* logger::get_logger(const char* name) {
    if (name && *name) return loggers_manager::find_or_create(name);
    // Looked up once, so later calls do not search the table.
    static logger* const default_logger = loggers_manager::find_or_create(app_logger_name);
    return default_logger;
}

logger* logger::get_logger(const char* name, int n) {
    // "net" and 2 give the name "net:2", a separate entry from "net".
    return loggers_manager::find_or_create((name && *name ? name : app_logger_name) + (':' + std::to_string(n)));
}

const char* logger::get_level_name(int level) {
    constexpr std::array names{"DEBUG", "TRACE", "SHOW", "WARN", "ERROR", "FATAL"};
    return level >= 0 && level < std::ssize(names) ? names[level] : "UNKNOWN";
}

void logger::set_loggers_level(int level) {
    default_level = level;
}

void logger::assert_expr(bool condition, const char* format, ...) {
    if (condition) return;
    char text[2048] = "Assertion failed: ";
    // The prefix takes 18 characters, and the message is cut to fit the rest of the buffer.
    const std::size_t used = std::char_traits<char>::length(text);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    // The text is already formatted; as it is not used as a format again, a percent sign in it
    // does no harm.
    get_logger()->log_cstr(level_fatal, text);
    std::abort();
}

logger::logger(std::string name)
    : m_name(std::move(name)), m_stream(std::make_unique<std_ostream>(std::cout)), m_level(default_level) {}

logger::~logger() = default;

// Only a macro can hand on the variable arguments of the function that it stands in.
#define LOG_AT(level)                                                                                                  \
    if (level < m_level) return;                                                                                       \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    log_va_list(level, format, args);                                                                                  \
    va_end(args)

void logger::debug(const char* format, ...) {
    LOG_AT(level_debug);
}

void logger::trace(const char* format, ...) {
    LOG_AT(level_trace);
}

void logger::show(const char* format, ...) {
    LOG_AT(level_show);
}

void logger::warn(const char* format, ...) {
    LOG_AT(level_warn);
}

void logger::error(const char* format, ...) {
    LOG_AT(level_error);
}

void logger::fatal(const char* format, ...) {
    LOG_AT(level_fatal);
    std::abort();
}

#undef LOG_AT

void logger::log_va_list(int level, const char* format, va_list args) {
    char text[4096];
    // After a failed conversion the buffer cannot be relied on, so the message becomes empty. One
    // that is too long is cut to 4095 characters.
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
    log_cstr(level, text);
}

void logger::log_cstr(int level, const char* text) {
    // Needed although `LOG_AT` has the same check, since `assert_expr` comes here directly.
    if (level < m_level) return;
    // One copy serves the tests and the call, so that they agree on the callback.
    const show_message_type show_message = m_show_message;
    // With a callback, `level_show` goes to it alone, and higher levels go to both it and the
    // stream. Without one, everything goes to the stream.
    if (level != level_show || !show_message) write_record(level, text);
    if (level >= level_show && show_message) show_message(level, text);
}

void logger::write_record(int level, const char* text) {
    std::string record = timestamp();
    if (loglevel) record.append(get_level_name(level)).append("\t");
    record += text;
    // At most 48 characters of the name are written.
    if (logname) record.append("[").append(m_name, 0, 48).append("]");
    record += '\n';

    // The record is complete by now, so the lock covers just the output and keeps this logger's
    // records whole.
    const scoped_lock lock(m_lock);
    m_stream->write(record.c_str());
    // `std::abort` does not flush streams, so a fatal record could be lost without this.
    m_stream->flush();
}

void logger::set_std_ostream(std::ostream& stream) {
    const scoped_lock lock(m_lock);
    // Under the lock, so that the old stream object is not destroyed while `write_record` uses it.
    m_stream = std::make_unique<std_ostream>(stream);
}

void logger::set_show_message(show_message_type callback) {
    m_show_message = callback;
}

}  // namespace velmora::lib
