/*
 * Ends a swap that was left unfinished. finish_interrupted_swap waits for the folder lock, reads
 * the record and hands it to finish, which decides from what is in the folder. finish accepts a
 * new program already in place. Otherwise it moves a verified package, taken from its moved name
 * or from TEMP, over the program after setting the old one aside; failing that, it renames the
 * backup back to the program's name. Every candidate is checked against the recorded size and
 * digest. Each outcome becomes a log line, and the record is deleted only when finish returns
 * true.
 */
#include "update/swap_recovery.hpp"

#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "platform/file_sha256.hpp"
#include "platform/folder_lock.hpp"
#include "update/swap_journal.hpp"

#include <filesystem>
#include <system_error>
#include <thread>

namespace vuz::update {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string separator() {
    return std::string(1, static_cast<char>(fs::path::preferred_separator));
}

bool present(const std::string& path) {
    std::error_code ec;
    // symlink_status sees a dangling link as present. An error other than "not found" gives type
    // none, which also counts as present, so that name is not taken.
    return fs::symlink_status(utf8_path(path), ec).type() != fs::file_type::not_found;
}

// The verified package, byte for byte: a regular file (never a link) of its size and digest.
bool is_new_program(const std::string& path, const SwapJournal& j) {
    std::error_code ec;
    // symlink_status means a link is refused even when it points at the right file.
    if (fs::symlink_status(utf8_path(path), ec).type() != fs::file_type::regular || ec)
        return false;
    // The size is checked before hashing, so a file of the wrong length is never read.
    if (fs::file_size(utf8_path(path), ec) != j.size || ec)
        return false;
    try {
        // A file that cannot be hashed is treated as not the package.
        return platform::file_sha256(path) == j.sha256;
    } catch (...) {
        return false;
    }
}

std::string renamed(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(utf8_path(from), utf8_path(to), ec);
    // Empty on success; otherwise the system's message, for the log line.
    return ec ? ec.message() : std::string();
}

// The recorded backup name, or the first free one after it: a folder where it was taken
// meanwhile still gets its backup.
std::string free_backup(const std::string& folder, const std::string& backup) {
    if (!present(folder + backup))
        return backup;
    // Drops the trailing ".exe" that backup_name adds. If "AppS.exe" is taken, this tries
    // "AppS_2.exe", then "AppS_3.exe", as free_backup_name does.
    const std::string stem = backup.substr(0, backup.size() - 4);
    for (int n = 2;; ++n) {
        const std::string name = stem + "_" + std::to_string(n) + ".exe";
        if (!present(folder + name))
            return name;
    }
}

// The program takes the mode of the one it replaces, as the script gives it.
void take_mode(const std::string& program, const std::string& backup) {
    std::error_code ec;
    // If the backup's mode cannot be read, the program keeps its own mode.
    const auto mode = fs::status(utf8_path(backup), ec).permissions();
    if (!ec)
        fs::permissions(utf8_path(program), mode, ec);
}

// Brings the folder to a whole program and says how; true when the record is done with.
bool finish(const std::string& folder, const SwapJournal& j, std::vector<std::string>& out) {
    const std::string program = folder + j.program;
    const std::string backup = folder + j.backup;
    const std::string moved = folder + j.moved;
    const std::string in_temp = folder + "TEMP" + separator() + j.package;

    // A verified program is already under the name, so the swap got through and the record can go.
    if (is_new_program(program, j)) {
        out.push_back("Troca interrompida: o novo programa já estava em " + j.program +
                      "; nada a fazer");
        return true;
    }
    std::string source;
    // The moved name is tried only when it differs from the program's name after upper_az;
    // otherwise it is the file just checked. Failing that, the copy in TEMP is tried.
    if (upper_az(j.moved) != upper_az(j.program) && is_new_program(moved, j))
        source = moved;
    else if (is_new_program(in_temp, j))
        source = in_temp;

    if (!source.empty()) {
        std::string kept;
        if (present(program)) {
            // The program under the name is set aside under a free name, so a backup the script
            // has already made is not overwritten.
            kept = free_backup(folder, j.backup);
            if (const std::string why = renamed(program, folder + kept); !why.empty()) {
                out.push_back("Troca interrompida não completada: " + j.program +
                              " não pôde ser renomeado (" + why +
                              "); o programa anterior fica e a troca será tentada de novo");
                // Nothing has moved yet, so the record is kept for the next start.
                return false;
            }
        }
        if (const std::string why = renamed(source, program); why.empty()) {
            // The mode comes from the program just set aside, or from the script's backup when no
            // program stood under the name.
            if (!kept.empty())
                take_mode(program, folder + kept);
            else if (present(backup))
                take_mode(program, backup);
            out.push_back("Troca interrompida completada: o novo programa verificado está em " +
                          j.program + (kept.empty() ? std::string() : "; o anterior em " + kept));
            return true;
        } else {
            out.push_back("Troca interrompida: o novo programa não pôde ir para " + j.program +
                          " (" + why + ")");
        }
        // After a failed move, the program set aside goes back under its name if that name is
        // still free. Returning false keeps the record so the swap is tried again.
        if (!kept.empty() && !present(program) && renamed(folder + kept, program).empty()) {
            out.push_back("Troca interrompida desfeita: " + kept + " voltou a ser " + j.program);
            return false;
        }
    }
    // No verified package could be put in place, but a program stands under the name. It is left
    // as it is, and the record ends.
    if (present(program)) {
        out.push_back("Troca interrompida: nenhum novo programa verificado encontrado; " +
                      j.program + " fica como está");
        return true;
    }
    // No program stands under the name, so the backup is renamed back. A failure keeps the record
    // for the next start.
    if (present(backup)) {
        if (const std::string why = renamed(backup, program); why.empty()) {
            out.push_back("Troca interrompida desfeita: a cópia " + j.backup + " voltou a ser " +
                          j.program);
            return true;
        } else {
            out.push_back("Troca interrompida: a cópia " + j.backup + " não pôde voltar a ser " +
                          j.program + " (" + why + "); será tentado de novo");
            return false;
        }
    }
    // Returns true, so the record is dropped even though nothing was restored.
    out.push_back("Troca interrompida: nem " + j.program + " nem a cópia " + j.backup +
                  " estão na pasta; nada pôde ser feito");
    return true;
}

} // namespace

std::vector<std::string> finish_interrupted_swap(const std::string& app_folder,
                                                 std::chrono::milliseconds lock_wait) {
    std::vector<std::string> out;
    try {
        const std::string path = swap_journal_path(app_folder);
        // With no record, no lock is taken and no lines are returned.
        if (!present(path))
            return out;
        platform::FolderLock lock;
        const auto until = Clock::now() + lock_wait;
        // A running script holds the lock, so this retries every 100 ms until lock_wait passes.
        // With the default zero wait, the first failed take returns at once.
        while (!lock.take(app_folder + kFolderLockName)) {
            if (Clock::now() >= until) {
                out.push_back("Registro de troca encontrado, mas o script de troca ainda está "
                              "em andamento; nada foi feito");
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The record is read only once the lock is held, so no script can still be adding steps.
        const auto journal = read_swap_journal(path);
        if (!journal) {
            out.push_back("Registro de troca ilegível em " + path + "; removido sem efeito");
            remove_swap_journal(app_folder);
            return out;
        }
        out.push_back("Troca interrompida encontrada (passo \"" + journal->step + "\"): programa " +
                      journal->program + ", cópia " + journal->backup + ", pacote TEMP" +
                      separator() + journal->package);
        // When finish returns false, the record stays for the next start.
        if (finish(app_folder, *journal, out))
            remove_swap_journal(app_folder);
    } catch (const std::exception& e) {
        // The record is not removed on this path.
        out.push_back(std::string("Troca interrompida: não foi possível terminá-la: ") + e.what());
    }
    return out;
}

bool is_recorded_package(const std::string& app_folder, const std::string& name) {
    try {
        const auto journal = read_swap_journal(swap_journal_path(app_folder));
        // True only when the record's moved name is this name and the file there is still the
        // verified package. Any exception reads as false.
        return journal && journal->moved == name && is_new_program(app_folder + name, *journal);
    } catch (...) {
        return false;
    }
}

} // namespace vuz::update
