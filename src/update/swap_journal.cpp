/*
 * Writes, reads and deletes the swap record: a marker line followed by key=value lines for the
 * program, its backup, the package in TEMP, the moved name, the package's size and SHA-256, and
 * the step. write_swap_journal builds the text with swap_journal_text and writes it to a ".new"
 * file beside the record. It flushes that file to disk and renames it over the record, so a reader
 * finds either the earlier record or the whole new one. read_swap_journal accepts a record only
 * when the marker matches and every name, the size and the digest pass their checks. Scripts
 * append further "passo=" lines, and the last whole known one is kept.
 */
#include "update/swap_journal.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/held_file.hpp"
#include "platform/output_file.hpp"
#include "update/swap_names.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::update {

namespace {

// The first line of every record; read_swap_journal refuses a file whose first line differs once
// one trailing CR is dropped.
const char* const kMarker = "VUZure swap journal v1";

// The steps the scripts record; anything else on a "passo=" line is a line cut short.
bool known_step(const std::string& step) {
    return step == "iniciado" || step == "renomeado" || step == "movido";
}

// Turns check_file_name's throw into false. A key missing from the record leaves its field empty,
// which fails here.
bool plain_name(const std::string& name) {
    try {
        check_file_name(name);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Exactly 64 characters from 0-9 and a-f; an upper-case digest or an absent sha256 line fails.
bool hex_digest(const std::string& text) {
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::string swap_journal_path(const std::string& app_folder) {
    return app_folder + kSwapJournalName;
}

std::string swap_journal_text(const SwapJournal& j) {
    return std::string(kMarker) + "\nprograma=" + j.program + "\ncopia=" + j.backup +
           "\npacote=" + j.package + "\nmovido=" + j.moved + "\ntamanho=" + std::to_string(j.size) +
           "\nsha256=" + j.sha256 + "\npasso=iniciado\n";
}

void write_swap_journal(const std::string& app_folder, const SwapJournal& journal) {
    const std::string path = swap_journal_path(app_folder);
    // Only the rename puts the text under the record's name, so a cut while writing leaves no half
    // record there.
    const std::string aside = path + ".new";
    {
        // The braces close the file before it is flushed and renamed. The stream is checked after
        // each step, and any failure stops the swap before the script starts.
        auto out = platform::open_output_file(aside, platform::WriteMode::Truncate);
        const std::string text = swap_journal_text(journal);
        if (*out)
            out->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (*out)
            out->flush();
        if (!*out)
            throw Error("Não foi possível gravar o registro da troca \"" + aside +
                        "\"; o programa não foi substituído.");
    }
    platform::flush_to_disk(aside);
    std::error_code ec;
    // The rename replaces an existing record of that name.
    std::filesystem::rename(utf8_path(aside), utf8_path(path), ec);
    if (ec) {
        // The error from this removal is ignored; the throw that follows reports the failed
        // rename.
        std::filesystem::remove(utf8_path(aside), ec);
        throw Error("Não foi possível gravar o registro da troca \"" + path +
                    "\"; o programa não foi substituído.");
    }
    // Flushed again under the final name, after the rename.
    platform::flush_to_disk(path);
}

std::optional<SwapJournal> read_swap_journal(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    std::string line;
    // A missing, unopenable or empty file reads as no record.
    if (!in || !std::getline(in, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line != kMarker)
        return std::nullopt;
    SwapJournal j;
    std::string size;
    // A bounded record: nothing the scripts write comes near this.
    for (int count = 0; count < 64 && std::getline(in, line); ++count) {
        // getline sets eof when the last line has no newline. Such a line, for example
        // "passo=reno" cut by a power cut, is dropped, and the loop ends.
        if (in.eof())
            break; // no line end: cut short
        // Trailing CRs and blanks are dropped, so "passo=movido \r" reads as "movido".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // A repeated key overwrites the earlier value, and unknown keys are ignored. A "passo"
        // line with an unknown step leaves the last known one in place.
        if (key == "programa")
            j.program = value;
        else if (key == "copia")
            j.backup = value;
        else if (key == "pacote")
            j.package = value;
        else if (key == "movido")
            j.moved = value;
        else if (key == "tamanho")
            size = value;
        else if (key == "sha256")
            j.sha256 = value;
        else if (key == "passo" && known_step(value))
            j.step = value;
    }
    const char* end = size.data() + size.size();
    // The size must be decimal digits that fit uint64_t. For "12ab", ptr stops at 'a'; a value too
    // large sets ec to result_out_of_range.
    auto [ptr, ec] = std::from_chars(size.data(), end, j.size);
    // Any bad field makes the whole record unreadable rather than partly used. j.step stays empty
    // only when no whole known step line was read.
    if (size.empty() || ec != std::errc() || ptr != end || !hex_digest(j.sha256) ||
        !plain_name(j.program) || !plain_name(j.backup) || !plain_name(j.package) ||
        !plain_name(j.moved) || j.step.empty())
        return std::nullopt;
    return j;
}

// noexcept, so callers can remove the record on their failure paths. Errors from the removal and
// exceptions while building the path are swallowed.
void remove_swap_journal(const std::string& app_folder) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(swap_journal_path(app_folder)), ignored);
    } catch (...) {
    }
}

} // namespace vuz::update
