/*
 * Builds the help texts of the two programs and their manual pages from one set of strings. The
 * usage functions lay the strings out as they stand for a terminal, while manualPage() passes the
 * same strings through roffEscape() or roffTagged(), so help and manual keep the same wording. The
 * keys come from the key guide and the file types from the caller. The spacing inside the option
 * and format blocks is therefore both layout and syntax.
 */
#include "core/guide/usage_text.h"

#include "core/guide/key_guide.h"

#include <algorithm>

namespace core {
namespace {

// Shared by the key list and the file types, so both parts of the help wrap at the same width.
constexpr std::size_t kTerminalWidth = 80;

// `words` after a label column, in lines of at most `width` columns, later lines indented as far.
std::string fileTypesText(std::span<const FileTypeGroup> groups, std::size_t width)
{
    constexpr std::size_t kLabelColumn = 13;
    std::string out;
    for (const FileTypeGroup &group : groups) {
        std::string line = "  " + group.label;
        // Pads a short label to column 13 and gives a longer one a single space: "  PDF" grows
        // from 5 to 13 characters, and a label of 11, already 13 with its indent, grows to 14.
        line.resize(std::max(kLabelColumn, line.size() + 1), ' ');
        bool first = true;
        for (const std::string &word : group.extensions) {
            // The 1 is the space before the word. The first word is exempt, so it stays beside its
            // label however long it is.
            if (!first && line.size() + 1 + word.size() > width) {
                out.append(line).append("\n");
                // The padding already separates the next word from the margin, so no space is
                // added on this path.
                line.assign(kLabelColumn, ' ');
            } else if (!first) {
                line.push_back(' ');
            }
            line.append(word);
            first = false;
        }
        out.append(line).append("\n");
    }
    return out;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &word : words)
        out.append(out.empty() ? "" : " ").append(word);
    return out;
}

constexpr std::string_view kSummary = "Shows one file from your disk; FILE opens in its viewer. Pellory only reads files.";
// roffTagged() reads this block as well: a tag must be followed by at least two spaces and must
// hold no double space itself.
constexpr std::string_view kOptions = "  -h, --help     print this help and exit\n"
                                      "  -v, --version  print the version and exit\n";
constexpr std::string_view kDrop = "A file can also be dropped on the window.";

constexpr std::string_view kDumpSummary = "Prints, as one JSON object, what Pellory's viewers would hold for FILE:";
constexpr std::string_view kDumpFormats =
    "  .xlsx  {\"sheets\": [names], \"sheet\": name, \"columns\": N, \"rows\": [[display texts]]}\n"
    "         for the first sheet, or the one --sheet names\n"
    "  .csv   {\"headers\": [text forms], \"rows\": [[text forms]]}\n";
constexpr std::string_view kDumpFailure = "When the viewer would fail it prints {\"error\": \"...\"} and exits with status 1.";
// The single space in "--sheet NAME" keeps the argument's name within the tag.
constexpr std::string_view kDumpOptions = "  --sheet NAME   print the workbook's sheet NAME instead of its first\n"
                                          "  --sheets       print only the workbook's sheet names: {\"sheets\": [names]}\n"
                                          "  -h, --help     print this help and exit\n"
                                          "  -v, --version  print the version and exit\n";

// Lines of `block` ("  -h, --help     print ...") as tagged paragraphs: the tag up to the first
// run of two spaces after the indent.
std::string roffTagged(std::string_view block)
{
    std::string out;
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        // A last line without a line break uses up the whole block, which ends the loop.
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
        // The indent has to go first, or it would itself be found as the run of two spaces that
        // ends the tag.
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        const std::size_t gap = line.find("  ");
        if (gap == std::string_view::npos) { // a continuation line of the previous paragraph
            out.append(roffEscape(line)).append("\n");
            continue;
        }
        std::string_view text = line.substr(gap);
        // The rest of the gap is column alignment for the terminal. "  -h, --help     print this
        // help and exit" thus gives the tag "-h, --help" and the body "print this help and exit",
        // both then escaped.
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        out.append(".TP\n.B ").append(roffEscape(line.substr(0, gap))).append("\n").append(roffEscape(text)).append("\n");
    }
    return out;
}

// Writes the title line and the NAME section that both pages begin with. The empty quoted field in
// the title line is the date. The name, an escaped dash and a one-line description are the form
// from which manual indexers such as whatis take their entries.
std::string header(std::string_view program, std::string_view version, std::string_view what)
{
    std::string out = ".TH ";
    for (char c : program)
        out.push_back(char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    out.append(" 1 \"\" \"").append(roffEscape(std::string(program) + " " + std::string(version)));
    out.append("\" \"User Commands\"\n.SH NAME\n").append(roffEscape(program)).append(" \\- ").append(roffEscape(what));
    out.append("\n");
    return out;
}

} // namespace

std::string usageText(std::span<const FileTypeGroup> fileTypes)
{
    std::string out = "Usage: pellory [OPTION] [FILE]\n\n";
    out.append(kSummary).append("\n\nOptions:\n").append(kOptions).append("\nKeys (F1 in the app shows them too):\n\n");
    // The key guide's text ends with a line break, so the one in front of "File types:" makes a
    // blank line.
    out.append(keyGuideText(kTerminalWidth)).append("\nFile types:\n").append(fileTypesText(fileTypes, kTerminalWidth));
    out.append("\n").append(kDrop).append("\n");
    return out;
}

std::string dumpUsageText()
{
    std::string out = "Usage: pellory-dump [OPTION] FILE\n\n";
    out.append(kDumpSummary).append("\n").append(kDumpFormats).append(kDumpFailure).append("\n\nOptions:\n");
    out.append(kDumpOptions);
    return out;
}

// The program name is matched exactly and picks one of two pages; any other name gives an empty
// string.
std::string manualPage(std::string_view program, std::string_view version, std::span<const FileTypeGroup> fileTypes)
{
    if (program == "pellory") {
        std::string out = header(program, version, "a viewer for the files on your disk");
        // The font switches \fI and \fR are roff source, so these pieces are appended directly;
        // roffEscape() would turn their backslashes into printed ones.
        out.append(".SH SYNOPSIS\n.B pellory\n[\\fIOPTION\\fR] [\\fIFILE\\fR]\n.SH DESCRIPTION\n");
        out.append(roffEscape(kSummary)).append("\n").append(roffEscape(kDrop)).append("\n.SH OPTIONS\n");
        // Each piece ends with a line break, which the next .SH needs, as roff sees a request only
        // at the start of a line.
        out.append(roffTagged(kOptions)).append(".SH KEYS\n").append(keyGuideRoff()).append(".SH FILE TYPES\n");
        for (const FileTypeGroup &group : fileTypes)
            out.append(".TP\n.B ").append(roffEscape(group.label)).append("\n").append(roffEscape(joined(group.extensions))).append("\n");
        // .BR alternates bold and roman, so the name is bold and its section number is not.
        out.append(".SH SEE ALSO\n.BR pellory\\-dump (1)\n");
        return out;
    }
    if (program == "pellory-dump") {
        std::string out = header(program, version, "print what Pellory's table viewers would show, as JSON");
        out.append(".SH SYNOPSIS\n.B pellory\\-dump\n[\\fIOPTION\\fR] \\fIFILE\\fR\n.SH DESCRIPTION\n");
        // .PP ends the last tagged paragraph; without it the sentence on failure would be set as
        // part of the .csv entry.
        out.append(roffEscape(kDumpSummary)).append("\n").append(roffTagged(kDumpFormats)).append(".PP\n");
        out.append(roffEscape(kDumpFailure)).append("\n.SH OPTIONS\n").append(roffTagged(kDumpOptions));
        out.append(".SH SEE ALSO\n.BR pellory (1)\n");
        return out;
    }
    return {};
}

} // namespace core
