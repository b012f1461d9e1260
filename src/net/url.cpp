#include "net/url.hpp"

#include "core/error.hpp"

#include <string_view>
#include <vector>

namespace vuz::net {

namespace {

bool has_scheme(const std::string& s) {
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    return true;
}

std::string remove_dot_segments(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    bool trailing = false;
    // The `<=` lets a path ending in "/" yield a final empty segment, which keeps its trailing
    // slash; `last` ends the loop after that segment.
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string seg = path.substr(i, slash - i);
        bool last = slash == path.size();
        if (seg == "..") {
            // The first entry, the empty segment before a leading slash, is never popped, so ".."
            // cannot climb above the root: "/a/../../b" gives "/b".
            if (out.size() > 1)
                out.pop_back();
            trailing = true;
        } else if (seg == ".") {
            trailing = true;
        } else {
            out.push_back(seg);
            trailing = false;
        }
        if (last)
            break;
        i = slash + 1;
    }
    std::string result;
    for (size_t k = 0; k < out.size(); ++k)
        result += (k ? "/" : "") + out[k];
    // A path ending in a dot segment names a folder: "/a/b/.." gives "/a/".
    if (trailing && (result.empty() || result.back() != '/'))
        result += '/';
    if (result.empty() || result.front() != '/')
        result.insert(result.begin(), '/');
    return result;
}

bool allowed_in_target(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '%' passes, so an already-encoded escape such as "%20" is not encoded twice.
    return std::string_view("-._~!$&'()*+,;=:@/?%").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

// Two uppercase hex digits: a blank becomes "%20".
std::string percent_encoded(unsigned char c) {
    const char* hex = "0123456789ABCDEF";
    return {'%', hex[c >> 4], hex[c & 15]};
}

// Names from the command line and the version file end up here: a CR or LF would split the
// request and add headers of someone else's choosing, so control characters are refused.
void refuse_control_characters(const std::string& url) {
    bool bad = false;
    std::string shown;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 and up pass; the message shows the refused bytes encoded, so "a\nb" appears
        // as "a%0Ab".
        if (c < 0x20 || c == 0x7F) {
            bad = true;
            shown += percent_encoded(c);
        } else {
            shown += ch;
        }
    }
    if (bad)
        throw Error("Invalid character in address: " + shown);
}

// Blanks and other bytes a request target may not carry travel percent-encoded.
std::string encoded_target(const std::string& target) {
    std::string out;
    out.reserve(target.size());
    for (char ch : target) {
        auto c = static_cast<unsigned char>(ch);
        if (allowed_in_target(c))
            out += ch;
        else
            out += percent_encoded(c);
    }
    return out;
}

} // namespace

HttpUrl parse_http_url(const std::string& url) {
    refuse_control_characters(url);
    const std::string prefix = "http://";
    if (url.size() < prefix.size() ||
        !std::equal(prefix.begin(), prefix.end(), url.begin(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); }))
        throw Error("Unsupported address (only plain http:// addresses are fetched): " + url);
    std::string rest = url.substr(prefix.size());
    size_t path_start = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, path_start);
    std::string target = path_start == std::string::npos ? "/" : rest.substr(path_start);
    if (size_t hash = target.find('#'); hash != std::string::npos)
        target.erase(hash);
    if (target.empty() || target.front() != '/')
        target.insert(target.begin(), '/');
    if (size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    HttpUrl out;
    // The port follows the last colon and must be 1 to 5 digits worth 1-65535, so "h:" and "h:0"
    // fail; without a colon, HttpUrl's default port stands.
    size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
        std::string port = authority.substr(colon + 1);
        authority.erase(colon);
        unsigned long value = 0;
        bool ok = !port.empty() && port.size() <= 5;
        for (char c : port) {
            ok = ok && c >= '0' && c <= '9';
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!ok || value == 0 || value > 65535)
            throw Error("Invalid port number in address: " + url);
        out.port = static_cast<uint16_t>(value);
    }
    if (authority.empty())
        throw Error("Invalid address, no host name: " + url);
    out.host = authority;
    out.target = encoded_target(target);
    return out;
}

std::string resolve_url(const std::string& base, const std::string& ref) {
    // A reference with its own scheme, or any reference when the base is empty or lacks "://",
    // passes unchanged.
    if (has_scheme(ref) || base.empty())
        return ref;
    size_t scheme_end = base.find("://");
    if (scheme_end == std::string::npos)
        return ref;
    size_t path_start = base.find_first_of("/?#", scheme_end + 3);
    std::string origin = base.substr(0, path_start);
    std::string base_path = path_start == std::string::npos ? "/" : base.substr(path_start);
    base_path = base_path.substr(0, base_path.find_first_of("?#"));
    if (base_path.empty())
        base_path = "/";
    if (ref.starts_with("//"))
        return base.substr(0, scheme_end + 1) + ref;
    if (ref.empty())
        return base;
    std::string path, query;
    size_t q = ref.find_first_of("?#");
    std::string ref_path = ref.substr(0, q);
    query = q == std::string::npos ? "" : ref.substr(q);
    // An empty path keeps the base's path with the reference's query. An absolute path replaces
    // the base's path. A relative path is appended after the base's last slash: base path
    // "/a/b.txt" with "../c" gives "/a/../c", collapsed to "/c".
    if (ref_path.empty())
        path = base_path;
    else if (ref_path.front() == '/')
        path = ref_path;
    else
        path = base_path.substr(0, base_path.rfind('/') + 1) + ref_path;
    return origin + remove_dot_segments(path) + query;
}

} // namespace vuz::net
