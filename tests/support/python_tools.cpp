/*
 * Runs the Python helpers of the test tree through the shell and collects their results. Every
 * argument placed on a shell line first passes through quoted(). writeXlsWithXlwt writes the rows
 * as JSON to a file beside the target, passes that file to sheetTool's sheet command, then deletes
 * it. sheetTool reads the helper's standard output through runCommand's popen. hostileFile and
 * python use system and look only at exit codes.
 */
#include "python_tools.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sys/wait.h>

namespace rwtest {

namespace {

// Inside single quotes only the quote itself is special, so each ' becomes '\'' (close, escaped
// quote, reopen): it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

CommandOutput runCommand(const std::string& command)
{
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.text.append(buffer.data(), got);
    const int status = pclose(pipe);
    // A child ended by a signal has no exit status, so it gives -1. A failed popen returns the
    // default -1 with empty text.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string sheetTool(const std::string& command, const std::string& path, const std::string& extra)
{
    const std::string line = "/usr/bin/python3 " + quoted(std::string(RW_TESTS_DIR) + "/sheet/sheet_tools.py") + " " +
                             command + " " + quoted(path) + (extra.empty() ? "" : " " + quoted(extra));
    const CommandOutput out = runCommand(line);
    if (out.exitCode != 0)
        throw std::runtime_error("sheet tool failed: " + command + " " + path);
    return out.text;
}

namespace {

// Control bytes other than newline and carriage return become spaces, so none reaches the JSON
// unescaped. Bytes from 0x80 up pass through unchanged, which keeps UTF-8 texts whole.
std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20)
            out += ' ';
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

} // namespace

void writeXlsWithXlwt(const std::string& path, const std::vector<std::vector<std::string>>& rows)
{
    const std::string rowsFile = path + ".rows.json";
    {
        std::ofstream out(rowsFile, std::ios::binary);
        out << "[";
        for (size_t r = 0; r < rows.size(); ++r) {
            out << (r ? "," : "") << "[";
            for (size_t c = 0; c < rows[r].size(); ++c)
                out << (c ? "," : "") << jsonText(rows[r][c]);
            out << "]";
        }
        out << "]";
    }
    sheetTool("sheet", path, rowsFile);
    // Reached only when sheetTool succeeded; when it throws, the rows file stays beside the
    // target.
    std::remove(rowsFile.c_str());
}

void hostileFile(const std::string& name, const std::string& path)
{
    const std::string line = "/usr/bin/python3 " + quoted(std::string(RW_TESTS_DIR) + "/sheet/hostile_files.py") +
                             " " + quoted(name) + " " + quoted(path);
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("cannot make " + name);
}

int python(const std::string& snippet, const std::string& path)
{
    const std::string line = "/usr/bin/python3 -c " + quoted(snippet) + " " + quoted(path) + " 2>/dev/null";
    const int status = std::system(line.c_str());
    // system answers -1 when no shell could be started, and that case gives -1 here, as does a
    // shell ended by a signal.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace rwtest
