#include "net/url.hpp"

#include "core/error.hpp"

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
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string seg = path.substr(i, slash - i);
        bool last = slash == path.size();
        if (seg == "..") {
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
    if (trailing && (result.empty() || result.back() != '/'))
        result += '/';
    if (result.empty() || result.front() != '/')
        result.insert(result.begin(), '/');
    return result;
}

} // namespace

HttpUrl parse_http_url(const std::string& url) {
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
    out.target = target;
    return out;
}

std::string resolve_url(const std::string& base, const std::string& ref) {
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
    if (ref_path.empty())
        path = base_path;
    else if (ref_path.front() == '/')
        path = ref_path;
    else
        path = base_path.substr(0, base_path.rfind('/') + 1) + ref_path;
    return origin + remove_dot_segments(path) + query;
}

} // namespace vuz::net
