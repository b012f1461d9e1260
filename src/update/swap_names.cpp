/*
 * Checks and builds the file names that go into the swap script. check_file_name throws vuz::Error
 * for a name that Windows would refuse, change or take as a device; time_stamp and backup_name
 * together give the installed program's dated backup name.
 */
#include "update/swap_names.hpp"

#include "core/error.hpp"

#include <cstdio>
#include <string_view>

namespace vuz::update {

namespace {

bool forbidden_in_file_name(unsigned char c) {
    // Covers control characters 0-31, DEL and the nine listed characters. Bytes above 127, as in
    // UTF-8 letters, pass.
    return c < 32 || c == 127 ||
           std::string_view("\"\\/<>|?*:").find(static_cast<char>(c)) != std::string_view::npos;
}

// The name as the message shows it: control characters would garble the box.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += c < 32 || c == 127 ? '?' : static_cast<char>(c);
    return out;
}

char lower_az(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Windows gives these names, with any extension, to devices: a file cannot bear them.
bool reserved_device_name(const std::string& name) {
    std::string stem;
    // The stem is the part before the first dot, lowered in ASCII and stripped of trailing blanks,
    // so "Con .txt" and "NUL" both match.
    for (char c : name.substr(0, name.find('.')))
        stem += lower_az(c);
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
        return true;
    // Only com1-com9 and lpt1-lpt9 match; "com0" and "com10" pass.
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

void check_file_name(const std::string& name) {
    // The later messages quote the name as given, since by then it holds no control character.
    bool ok = !name.empty() && name != "." && name != "..";
    for (unsigned char c : name)
        ok = ok && !forbidden_in_file_name(c);
    if (!ok)
        throw Error("Nome de arquivo inválido para a atualização: \"" + printable(name) + "\"");
    // name.back() is safe here because an empty name has already thrown.
    if (name.back() == '.' || name.back() == ' ')
        throw Error("Nome de arquivo inválido para a atualização: \"" + name +
                    "\" termina em ponto ou espaço, que o Windows retira do nome");
    if (reserved_device_name(name))
        throw Error("Nome de arquivo inválido para a atualização: \"" + name +
                    "\" é um nome reservado a um dispositivo do Windows");
}

std::string time_stamp(const platform::LocalDateTime& t) {
    char buf[32];
    // With in-range fields this gives 13 characters; snprintf truncates wider values to the
    // 32-byte buffer.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buf;
}

std::string backup_name(const std::string& target_exe, const std::string& stamp) {
    std::string out;
    std::size_t i = 0;
    while (i < target_exe.size()) {
        // Every ".exe", in any case, becomes the stamp, and ".exe" is then appended. With stamp S,
        // "App.EXE" gives "AppS.exe" and "a.exe.exe" gives "aSS.exe".
        if (i + 4 <= target_exe.size() && target_exe[i] == '.' &&
            lower_az(target_exe[i + 1]) == 'e' && lower_az(target_exe[i + 2]) == 'x' &&
            lower_az(target_exe[i + 3]) == 'e') {
            out += stamp;
            i += 4;
        } else {
            out += target_exe[i++];
        }
    }
    return out + ".exe";
}

} // namespace vuz::update
