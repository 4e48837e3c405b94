#include "core/files/run_stamp.h"

#include <charconv>

namespace core {
namespace {

// Reads an unsigned decimal that runs to the end of `text` or to `stop`; advances past both.
template <class T>
std::optional<T> takeNumber(std::string_view &text, char stop)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return std::nullopt;
    text.remove_prefix(size_t(end - text.data()));
    if (stop != '\0') {
        if (text.empty() || text.front() != stop)
            return std::nullopt;
        text.remove_prefix(1);
    }
    return value;
}

} // namespace

std::string runFolderStem(std::string_view prefix, const RunStamp &stamp)
{
    return std::string(prefix) + std::to_string(stamp.pid) + '-' + std::to_string(stamp.startTicks) + '-';
}

std::optional<RunStamp> parseRunFolderName(std::string_view prefix, std::string_view name)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    if (name.starts_with('-') || name.starts_with('+'))
        return std::nullopt;
    const std::optional<std::int64_t> pid = takeNumber<std::int64_t>(name, '-');
    if (!pid || *pid <= 0 || name.empty())
        return std::nullopt;
    std::string_view rest = name;
    if (const std::optional<std::uint64_t> ticks = takeNumber<std::uint64_t>(rest, '-'); ticks && !rest.empty())
        return RunStamp{*pid, *ticks};
    // The older form: a unique tail right after the id, without a dash.
    if (name.find('-') != std::string_view::npos)
        return std::nullopt;
    return RunStamp{*pid, 0};
}

std::optional<std::uint64_t> startTicksFromStat(std::string_view stat)
{
    // "PID (COMMAND) STATE ...": the command may hold spaces and parentheses, so fields are
    // counted from the last ')'; the state is field 3, the start time field 22.
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    constexpr int kFieldsAfterCommand = 22 - 2;
    for (int field = 1; field < kFieldsAfterCommand; ++field) {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return std::nullopt;
        const size_t end = rest.find(' ', start);
        if (end == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(end);
    }
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    rest.remove_prefix(start);
    std::string_view field = rest.substr(0, rest.find_first_of(" \n"));
    const std::optional<std::uint64_t> ticks = takeNumber<std::uint64_t>(field, '\0');
    if (!ticks || !field.empty())
        return std::nullopt;
    return ticks;
}

bool isLeftover(const RunStamp &folder, std::optional<std::uint64_t> liveStartTicks)
{
    if (!liveStartTicks)
        return true;
    return folder.startTicks != 0 && *liveStartTicks != 0 && *liveStartTicks != folder.startTicks;
}

} // namespace core
