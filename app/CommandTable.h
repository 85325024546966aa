#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// A table of commands (or command-line options), each declared once: its name, its arguments
// as help and error messages name them, what it does, and the code that runs it. The help list
// is made from the table, so a new entry is listed with no further change.
namespace qw::app {

template <class Handler>
struct CommandEntry {
    std::string_view name;
    std::string_view usage;    // its arguments, such as "N [DT]"; empty when it takes none
    std::string_view summary;  // one sentence; a "\n" starts a further line of help
    Handler run;

    // "frames N [DT]"
    std::string Synopsis() const {
        return usage.empty() ? std::string(name) : std::string(name) + " " + std::string(usage);
    }
};

template <class Entry, std::size_t N>
const Entry* FindEntry(std::span<const Entry, N> table, std::string_view name) {
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.name == name; });
    return it == table.end() ? nullptr : &*it;
}

// One entry a line: "  SYNOPSIS   SUMMARY", the summaries starting in one column (a synopsis too
// long for it gets a line of its own) and their further lines under their first.
template <class Entry, std::size_t N>
std::string HelpList(std::span<const Entry, N> table, std::size_t column) {
    std::string help;
    const std::string indent(column, ' ');
    for (const Entry& e : table) {
        std::string line = "  " + e.Synopsis();
        if (line.size() + 1 > column) {
            help += line + "\n";
            line = indent;
        }
        line.resize(column, ' ');
        std::string_view summary = e.summary;
        for (auto newline = summary.find('\n'); newline != std::string_view::npos;
             newline = summary.find('\n')) {
            help += line + std::string(summary.substr(0, newline)) + "\n";
            summary.remove_prefix(newline + 1);
            line = indent;
        }
        help += line + std::string(summary) + "\n";
    }
    return help;
}

}  // namespace qw::app
